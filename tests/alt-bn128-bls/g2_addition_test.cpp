// The G2 addition skips steps that cannot change its result; here it is run
// against the literal flow (compress each operand, decode it again, test G2
// membership by [r]P, add, compress the sum, decompress it) on random and
// adversarial operands.
#include <gtest/gtest.h>

#include "alt-bn128-bls/src/g2_point.hpp"
#include "tests/alt-bn128-bls/literal_flow.hpp"
#include "tests/curves/bn254/arith.hpp"
#include "tests/curves/bn254/vectors.hpp"

namespace {

using namespace bn254_test;
using orvane_alt_bn128_bls::G2Point;
namespace encoding = orvane_bn254::encoding;

G2Point bytes_of(const G2Affine& p) {
  G2Point out;
  encoding::write_g2(p, out.bytes);
  return out;
}

G2Point words(std::initializer_list<Limbs> ws) {
  G2Point out;
  std::size_t at = 0;
  for (const auto& w : ws) {
    for (std::size_t i = 0; i < 32; ++i) {
      out.bytes[at + i] = static_cast<std::uint8_t>(w[3 - i / 8] >> (8 * (7 - i % 8)));
    }
    at += 32;
  }
  return out;
}

std::vector<std::pair<std::string, G2Point>> operand_pool() {
  std::mt19937_64 rng(21);
  const G2Affine p = random_g2_point(rng);
  const G2Affine t = random_twist_point(rng);
  const Limbs p_limbs = orvane_bn254::arith::limbs::kP;
  std::vector<std::pair<std::string, G2Point>> pool = {
      {"P", bytes_of(p)},
      {"-P", bytes_of(p.neg())},
      {"2P", bytes_of(G2::from_affine(p).dbl().to_affine())},
      {"Q", bytes_of(random_g2_point(rng))},
      {"generator", bytes_of(kG2Generator)},
      {"T outside G2", bytes_of(t)},
      {"-T outside G2", bytes_of(t.neg())},
      {"all zero", G2Point{}},
  };
  G2Point flagged = bytes_of(p);  // infinity flag in the y.c1 word
  flagged.bytes[64] |= 0x40;
  pool.emplace_back("flagged identity over P", flagged);
  G2Point bare_flag;
  bare_flag.bytes[64] = 0x40;
  pool.emplace_back("flagged identity, zero words", bare_flag);
  G2Point larger_flag = bytes_of(p);  // the larger-root flag in y.c1 is ignored
  larger_flag.bytes[64] |= 0x80;
  pool.emplace_back("P with bit 7 in y.c1", larger_flag);
  G2Point both_flags = bytes_of(p);
  both_flags.bytes[64] |= 0xc0;
  pool.emplace_back("both flags in y.c1", both_flags);
  G2Point off_curve = bytes_of(p);  // x of P, y replaced: decodes to a root at x(P)
  off_curve.bytes[127] ^= 1;
  pool.emplace_back("x of P, y off the curve", off_curve);
  G2Point off_twist_x = bytes_of(t);
  off_twist_x.bytes[100] ^= 0x55;
  pool.emplace_back("x of T, y off the curve", off_twist_x);
  pool.emplace_back("x.c1 = p", words({p_limbs, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}));
  pool.emplace_back("y.c0 = p", words({{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, p_limbs}));
  pool.emplace_back("x = 0, y = 1",
                    words({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}}));
  for (int i = 0; i < 4; ++i) {  // random words below p: x may or may not have a root
    G2Point r;
    for (std::size_t w = 0; w < 4; ++w) {
      random_fq(rng).to_be_bytes(std::span<std::uint8_t, 32>(r.bytes.data() + 32 * w, 32));
    }
    pool.emplace_back("random words " + std::to_string(i), r);
  }
  return pool;
}

TEST(G2Addition, AgreesWithTheLiteralFlowOnEveryPairOfOperands) {
  const auto pool = operand_pool();
  int sums = 0;
  for (const auto& [name_a, a] : pool) {
    for (const auto& [name_b, b] : pool) {
      const auto fast = G2Point::checked_add(a, b);
      const auto literal = literal_checked_add(a, b);
      ASSERT_EQ(fast.has_value(), literal.has_value()) << name_a << " + " << name_b;
      if (fast) {
        ++sums;
        EXPECT_EQ(to_hex(fast->bytes), to_hex(literal->bytes)) << name_a << " + " << name_b;
      }
    }
  }
  EXPECT_GT(sums, 50) << "the pool must exercise successful sums, not only failures";
}

TEST(G2Addition, AgreesWithTheLiteralFlowOnRandomOperands) {
  std::mt19937_64 rng(22);
  for (int i = 0; i < 40; ++i) {
    const G2Point a = bytes_of(rng() % 3 ? random_g2_point(rng) : random_twist_point(rng));
    const G2Point b = bytes_of(rng() % 3 ? random_g2_point(rng) : random_twist_point(rng));
    const auto fast = G2Point::checked_add(a, b);
    const auto literal = literal_checked_add(a, b);
    ASSERT_EQ(fast.has_value(), literal.has_value()) << to_hex(a.bytes) << " + " << to_hex(b.bytes);
    if (fast) {
      EXPECT_EQ(fast->bytes, literal->bytes);
    }
  }
}

}  // namespace
