// Both aggregations skip steps that cannot change their results; here they
// run against the literal fold over the point types (with the literal G2
// addition and the [r]P membership test) on random and adversarial lists.
#include <gtest/gtest.h>

#include "alt-bn128-bls/src/g1_point.hpp"
#include "bls/sdk/src/bls_pubkey.hpp"
#include "bls/sdk/src/bls_signature.hpp"
#include "tests/alt-bn128-bls/literal_flow.hpp"
#include "tests/curves/bn254/arith.hpp"

namespace {

using namespace orvane_bls_sdk;
using namespace orvane_alt_bn128_bls;
using namespace bn254_test;

// Reference key aggregation. An empty list, or any key that does not decompress, gives
// InvalidPublicKey. The keys are then summed left to right with literal_checked_add, and any
// failed step also gives InvalidPublicKey. Only a failure to compress the final sum gives
// SerializationFailed. The fast aggregation must match this value or this error kind.
std::expected<BlsPubkey, BlsError> literal_key_aggregate(const std::vector<BlsPubkey>& keys) {
  if (keys.empty()) return std::unexpected(BlsError::InvalidPublicKey);
  std::vector<G2Point> points;
  for (const auto& k : keys) {
    const auto p = G2Point::try_from(G2CompressedPoint{k.bytes});
    if (!p) return std::unexpected(BlsError::InvalidPublicKey);
    points.push_back(*p);
  }
  G2Point sum = points.front();
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto next = literal_checked_add(sum, points[i]);
    if (!next) return std::unexpected(BlsError::InvalidPublicKey);
    sum = *next;
  }
  const auto c = G2CompressedPoint::try_from(sum);
  if (!c) return std::unexpected(BlsError::SerializationFailed);
  return BlsPubkey(c->bytes);
}

// Same fold for G1 signatures, with two differences. The points are summed with operator+, which
// has no failure path here. A failed compression of the sum maps to InvalidSignature rather than
// SerializationFailed.
std::expected<BlsSignature, BlsError> literal_signature_aggregate(
    const std::vector<BlsSignature>& signatures) {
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

// For the identity all N bytes stay zero, so the identity key or signature is the all-zero array.
template <class Affine, std::size_t N, class Write>
std::array<std::uint8_t, N> compressed(const Affine& p, Write write) {
  std::array<std::uint8_t, N> out{};
  if (!p.infinity) write(p, out);
  return out;
}

// The first five entries are real G2 points: P, -P, Q, 2P and the generator. random_lists favours
// these. The rest are a twist point outside G2 and byte patterns that must be rejected or read as
// the identity.
std::vector<std::pair<std::string, BlsPubkey>> key_pool(std::mt19937_64& rng) {
  const auto key = [](const G2Affine& p) {
    return BlsPubkey(compressed<G2Affine, 64>(p, orvane_bn254::encoding::write_g2_compressed));
  };
  const G2Affine p = random_g2_point(rng);
  const G2Affine q = random_g2_point(rng);
  std::array<std::uint8_t, 64> flagged{};
  flagged[0] = 0x40;
  BlsPubkey flagged_over_x = key(p);
  // Keeps the low six bits of x(P)'s first byte and sets only 0x40. The result is the identity
  // flag over nonzero coordinate bytes.
  flagged_over_x.bytes[0] = static_cast<std::uint8_t>((flagged_over_x.bytes[0] & 0x3f) | 0x40);
  BlsPubkey both_flags = key(p);
  both_flags.bytes[0] |= 0xc0;
  BlsPubkey x_not_below_p = key(p);
  // Byte 32 is the top byte of the second 32-byte word. A value of 0xff there puts that word above
  // p, which is below 2^254.
  x_not_below_p.bytes[32] = 0xff;
  BlsPubkey no_root;  // x = (1, 1): x^3 + b' is no square
  // Raises the last byte from 1 until decompress_g2 rejects the bytes, so no_root keeps the first
  // rejected value.
  for (std::uint8_t v = 1;; ++v) {
    no_root.bytes[63] = v;
    if (!orvane_bn254::encoding::decompress_g2(no_root.bytes)) break;
  }
  return {
      {"P", key(p)},
      {"-P", key(p.neg())},
      {"Q", key(q)},
      {"2P", key(G2::from_affine(p).dbl().to_affine())},
      {"generator", key(kG2Generator)},
      {"T outside G2", key(random_twist_point(rng))},
      {"all zero", BlsPubkey{}},
      {"flagged identity", BlsPubkey(flagged)},
      {"flagged identity over x(P)", flagged_over_x},
      {"both flags", both_flags},
      {"x.c0 >= p", x_not_below_p},
      {"x without root", no_root},
  };
}

// The first seven entries are favoured by random_lists: five real G1 points and the two identity
// encodings. The last three entries are malformed.
std::vector<std::pair<std::string, BlsSignature>> signature_pool(std::mt19937_64& rng) {
  const auto sig = [](const G1Affine& p) {
    return BlsSignature(compressed<G1Affine, 32>(p, orvane_bn254::encoding::write_g1_compressed));
  };
  const G1Affine s = random_g1_point(rng);
  std::array<std::uint8_t, 32> flagged{};
  flagged[0] = 0x40;
  std::array<std::uint8_t, 32> both{};
  both[0] = 0xc0;
  std::array<std::uint8_t, 32> x_is_p{};
  for (std::size_t i = 0; i < 32; ++i) {
    // Writes p big-endian. Byte i takes limb 3 - i/8 shifted right by 8*(7 - i%8). So byte 0 is
    // the top byte of kP[3] and byte 31 is the low byte of kP[0].
    x_is_p[i] =
        static_cast<std::uint8_t>(orvane_bn254::arith::limbs::kP[3 - i / 8] >> (8 * (7 - i % 8)));
  }
  std::array<std::uint8_t, 32> larger_zero{};
  larger_zero[0] = 0x80;  // x = 0 has no root
  return {
      {"S", sig(s)},
      {"-S", sig(s.neg())},
      {"T", sig(random_g1_point(rng))},
      {"2S", sig(G1::from_affine(s).dbl().to_affine())},
      {"generator", sig(kG1Generator)},
      {"all zero", BlsSignature{}},
      {"flagged identity", BlsSignature(flagged)},
      {"both flags", BlsSignature(both)},
      {"x = p", BlsSignature(x_is_p)},
      {"x = 0, larger root", BlsSignature(larger_zero)},
  };
}

// Every pool entry alone, doubled, and first, between and last beside valid
// entries; then lists drawn from the pool, valid entries favoured so that
// sums get exercised.
template <class T>
std::vector<std::vector<std::pair<std::string, T>>> random_lists(
    const std::vector<std::pair<std::string, T>>& pool, std::size_t valid, std::mt19937_64& rng,
    int count) {
  // Starts with the empty list, which both aggregations must reject. The 12-key pool yields 1 +
  // 12*5 + 120 = 181 lists. The 10-signature pool yields 1 + 10*5 + 300 = 351 lists.
  std::vector<std::vector<std::pair<std::string, T>>> lists = {{}};
  const auto& a = pool[0];
  const auto& b = pool[2];
  for (const auto& e : pool) {
    lists.push_back({e});
    lists.push_back({e, e});
    lists.push_back({e, a});
    lists.push_back({a, e, b});
    lists.push_back({a, b, e});
  }
  for (int i = 0; i < count; ++i) {
    std::vector<std::pair<std::string, T>> list;
    // Lengths run from 0 to 6. Two times in three, an entry comes from the first valid pool
    // entries; otherwise it comes from the whole pool.
    for (std::size_t n = rng() % 7; n > 0; --n) {
      list.push_back(rng() % 3 ? pool[rng() % valid] : pool[rng() % pool.size()]);
    }
    lists.push_back(list);
  }
  return lists;
}

template <class T>
std::string names(const std::vector<std::pair<std::string, T>>& list) {
  std::string out = "[";
  for (const auto& [name, v] : list) out += name + ", ";
  return out + "]";
}

TEST(KeyAggregation, AgreesWithTheLiteralFoldOnRandomAndAdversarialLists) {
  std::mt19937_64 rng(31);
  const auto pool = key_pool(rng);
  int sums = 0;
  for (const auto& list : random_lists(pool, 5, rng, 120)) {
    std::vector<BlsPubkey> keys;
    std::vector<const BlsPubkey*> refs;
    for (const auto& [name, k] : list) keys.push_back(k);
    // refs points into keys, so it is filled only after keys is complete. A later push_back could
    // reallocate keys and invalidate these pointers.
    for (const auto& k : keys) refs.push_back(&k);
    const auto fast = BlsPubkeyExt::aggregate(refs);
    const auto literal = literal_key_aggregate(keys);
    ASSERT_EQ(fast.has_value(), literal.has_value()) << names(list);
    if (fast) {
      ++sums;
      EXPECT_EQ(fast->bytes, literal->bytes) << names(list);
    } else {
      EXPECT_EQ(fast.error(), literal.error()) << names(list);
    }
  }
  // At least 21 of the 181 lists must aggregate, so that sums are compared and not only
  // rejections.
  EXPECT_GT(sums, 20);
}

TEST(SignatureAggregation, AgreesWithTheLiteralFoldOnRandomAndAdversarialLists) {
  std::mt19937_64 rng(32);
  const auto pool = signature_pool(rng);
  int sums = 0;
  for (const auto& list : random_lists(pool, 7, rng, 300)) {
    std::vector<BlsSignature> sigs;
    std::vector<const BlsSignature*> refs;
    for (const auto& [name, s] : list) sigs.push_back(s);
    for (const auto& s : sigs) refs.push_back(&s);
    const auto fast = BlsSignatureExt::aggregate(refs);
    const auto literal = literal_signature_aggregate(sigs);
    ASSERT_EQ(fast.has_value(), literal.has_value()) << names(list);
    if (fast) {
      ++sums;
      EXPECT_EQ(fast->bytes, literal->bytes) << names(list);
    } else {
      EXPECT_EQ(fast.error(), literal.error()) << names(list);
    }
  }
  // Same guard for signatures: more than 100 of the 351 lists must succeed.
  EXPECT_GT(sums, 100);
}

}  // namespace
