#include "bls/sdk/src/bls_pubkey.hpp"

#include <vector>

#include "curves/bn254/src/encoding.hpp"
#include "curves/bn254/src/subgroup.hpp"

namespace orvane_bls_sdk {

using orvane_bn254::arith::G2;
using orvane_bn254::arith::G2Affine;

// The fold works on decoded points instead of going through the 128-byte
// forms and G2Point::checked_add at every step; the results are the same
// because:
//  - checked_add compresses and decodes each operand again; for points that
//    came out of decompression or out of an addition (all on the twist) that
//    gives the same point, the identity excepted, whose all-zero form fails;
//  - the running sum is a sum of points already found in G2, so it lies in
//    G2 and only the incoming point needs the (costly) membership test;
//  - compressing and decompressing each sum gives its own coordinates back.
// The sum stays in Jacobian form, so one inversion serves the whole fold.
std::expected<BlsPubkey, BlsError> BlsPubkeyExt::aggregate(std::span<const BlsPubkey* const> keys) {
  if (keys.empty()) return std::unexpected(BlsError::InvalidPublicKey);

  std::vector<G2Affine> points;
  points.reserve(keys.size());
  for (const BlsPubkey* key : keys) {
    const auto p = orvane_bn254::encoding::decompress_g2(key->bytes);
    if (!p) return std::unexpected(BlsError::InvalidPublicKey);
    points.push_back(*p);
  }

  G2Affine sum = points.front();
  if (points.size() > 1) {
    const auto valid_operand = [](const G2Affine& p) {
      return !p.infinity && orvane_bn254::arith::is_in_g2(p);
    };
    if (!valid_operand(points.front())) return std::unexpected(BlsError::InvalidPublicKey);
    G2 acc = G2::from_affine(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (acc.is_identity() || !valid_operand(points[i])) {
        return std::unexpected(BlsError::InvalidPublicKey);
      }
      acc = acc.add(points[i]);
    }
    sum = acc.to_affine();
  }

  // The 128-byte identity is all zero, and its compressed form too.
  BlsPubkey out;
  if (!sum.infinity) orvane_bn254::encoding::write_g2_compressed(sum, out.bytes);
  return out;
}

}  // namespace orvane_bls_sdk
