// Any list of 32-byte signatures (the input cut in 32-byte pieces, a shorter
// tail dropped): the aggregation agrees with the fold over the point types.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alt-bn128-bls/src/g1_point.hpp"
#include "bls/sdk/src/bls_signature.hpp"
#include "fuzz/bn254/check.hpp"

namespace {

using namespace orvane_alt_bn128_bls;
using orvane_bls_sdk::BlsError;
using orvane_bls_sdk::BlsSignature;

// Reference aggregation over G1 points. Unlike the key fold, the addition uses plain operator+
// with no failure path, and every failure, compression included, is reported as InvalidSignature.
std::expected<BlsSignature, BlsError> fold(const std::vector<BlsSignature>& signatures) {
  if (signatures.empty()) return std::unexpected(BlsError::InvalidSignature);
  std::vector<G1Point> points;
  for (const auto& s : signatures) {
    const auto p = G1Point::try_from(G1CompressedPoint{s.bytes});
    if (!p) return std::unexpected(BlsError::InvalidSignature);
    points.push_back(*p);
  }
  G1Point sum = points.front();
  for (std::size_t i = 1; i < points.size(); ++i) sum = sum + points[i];
  const auto c = G1CompressedPoint::try_from(sum);
  if (!c) return std::unexpected(BlsError::InvalidSignature);
  return BlsSignature(c->bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // size / 32 drops a shorter tail; an input under 32 bytes gives an empty list, which both sides
  // must reject.
  std::vector<BlsSignature> signatures(size / 32);
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    std::copy(data + 32 * i, data + 32 * (i + 1), signatures[i].bytes.begin());
  }
  std::vector<const BlsSignature*> refs;
  // The pointers refer into signatures, which is not resized afterwards.
  for (const auto& s : signatures) refs.push_back(&s);
  const auto fast = orvane_bls_sdk::BlsSignatureExt::aggregate(refs);
  const auto expect = fold(signatures);
  FUZZ_CHECK(fast.has_value() == expect.has_value());
  // Values must match on success and error kinds on failure.
  FUZZ_CHECK(fast ? *fast == *expect : fast.error() == expect.error());
  return 0;
}
