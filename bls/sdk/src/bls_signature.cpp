#include "bls/sdk/src/bls_signature.hpp"

#include <vector>

#include "curves/bn254/src/encoding.hpp"

namespace orvane_bls_sdk {

using orvane_bn254::arith::G1;
using orvane_bn254::arith::G1Affine;

// The fold adds decoded points in Jacobian form instead of passing 64-byte
// forms through the G1 addition at every step. The results are the same:
// every decompressed point and every sum lies on the curve, so the addition's
// reading and curve test of its operands always succeed and return the point
// as it was, and one inversion at the end replaces one per step.
std::expected<BlsSignature, BlsError> BlsSignatureExt::aggregate(
    std::span<const BlsSignature* const> signatures) {
  if (signatures.empty()) return std::unexpected(BlsError::InvalidSignature);

  std::vector<G1Affine> points;
  points.reserve(signatures.size());
  for (const BlsSignature* s : signatures) {
    const auto p = orvane_bn254::encoding::decompress_g1(s->bytes);
    if (!p) return std::unexpected(BlsError::InvalidSignature);
    points.push_back(*p);
  }

  G1 acc = G1::identity();
  for (const auto& p : points) acc = acc.add(p);
  const G1Affine sum = acc.to_affine();

  BlsSignature out;
  if (!sum.infinity) orvane_bn254::encoding::write_g1_compressed(sum, out.bytes);
  return out;
}

}  // namespace orvane_bls_sdk
