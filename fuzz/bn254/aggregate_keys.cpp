// Any list of 64-byte keys (the input cut in 64-byte pieces, a shorter tail
// dropped): the aggregation agrees with the fold over the point types.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "alt-bn128-bls/src/g2_point.hpp"
#include "bls/sdk/src/bls_pubkey.hpp"
#include "fuzz/bn254/check.hpp"

namespace {

using namespace orvane_alt_bn128_bls;
using orvane_bls_sdk::BlsError;
using orvane_bls_sdk::BlsPubkey;

// Reference aggregation: it decompresses each key, adds the keys in order with checked addition
// and recompresses the sum. An empty list, any key that fails to decode, or a failed addition
// gives InvalidPublicKey; a failed compression gives SerializationFailed.
std::expected<BlsPubkey, BlsError> fold(const std::vector<BlsPubkey>& keys) {
  if (keys.empty()) return std::unexpected(BlsError::InvalidPublicKey);
  std::vector<G2Point> points;
  for (const auto& k : keys) {
    const auto p = G2Point::try_from(G2CompressedPoint{k.bytes});
    if (!p) return std::unexpected(BlsError::InvalidPublicKey);
    points.push_back(*p);
  }
  G2Point sum = points.front();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto next = G2Point::checked_add(sum, points[i]);
    if (!next) return std::unexpected(BlsError::InvalidPublicKey);
    sum = *next;
  }
  const auto c = G2CompressedPoint::try_from(sum);
  if (!c) return std::unexpected(BlsError::SerializationFailed);
  return BlsPubkey(c->bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // size / 64 drops a shorter tail, so an input under 64 bytes gives an empty list, which both
  // paths must reject with the same error.
  std::vector<BlsPubkey> keys(size / 64);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::copy(data + 64 * i, data + 64 * (i + 1), keys[i].bytes.begin());
  }
  std::vector<const BlsPubkey*> refs;
  // The pointers refer into keys, which is not resized afterwards, so they stay valid for the
  // aggregate call.
  for (const auto& k : keys) refs.push_back(&k);
  const auto fast = orvane_bls_sdk::BlsPubkeyExt::aggregate(refs);
  const auto expect = fold(keys);
  FUZZ_CHECK(fast.has_value() == expect.has_value());
  // On success the keys must be equal; on failure the error kinds must be equal, so the fast path
  // has to classify each failure the way fold does.
  FUZZ_CHECK(fast ? *fast == *expect : fast.error() == expect.error());
  return 0;
}
