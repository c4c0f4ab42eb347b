// Fq and Fq2 against plain definitions: products against shift-and-add
// reduction, roots and inverses by squaring back.
#include <gtest/gtest.h>

#include "tests/curves/bn254/arith.hpp"

namespace {

using namespace bn254_test;
namespace limbs = orvane_bn254::arith::limbs;

// a·b mod p on plain integers by double-and-add, independent of Montgomery reduction.
Limbs reference_mul(const Limbs& a, const Limbs& b) {
  // Builds a·b as a Horner sum over the bits of b from bit 255 down: each step doubles acc and, on
  // a set bit, adds a. Since acc and a stay below p, each sum stays below 2p and one conditional
  // subtraction brings it back. With p = 7, a = 3, b = 5 (binary 101): 3, then 6, then 12 - 7 = 5,
  // plus 3 is 8 - 7 = 1, which is 15 mod 7.
  Limbs acc{};
  for (int bit = 255; bit >= 0; --bit) {
    limbs::add(acc, acc, acc);
    if (limbs::geq(acc, limbs::kP)) limbs::sub(acc, acc, limbs::kP);
    if ((b[static_cast<std::size_t>(bit) / 64] >> (bit % 64)) & 1) {
      limbs::add(acc, acc, a);
      if (limbs::geq(acc, limbs::kP)) limbs::sub(acc, acc, limbs::kP);
    }
  }
  return acc;
}

// p is odd, so its low limb is non-zero and subtracting 1 from that limb alone needs no borrow.
const Limbs kPMinus1 = {limbs::kP[0] - 1, limbs::kP[1], limbs::kP[2], limbs::kP[3]};

TEST(Fq, ProductsMatchPlainReductionOnEdgeAndRandomValues) {
  std::mt19937_64 rng(1);
  // The edge values sit beside 40 random ones, giving 46 × 46 ordered pairs; every entry must be
  // below p, as from_canonical's result is dereferenced unchecked.
  std::vector<Limbs> values = {{0, 0, 0, 0},      {1, 0, 0, 0},
                               {2, 0, 0, 0},      kPMinus1,
                               Fq::kPMinus1Over2, {~0ull, ~0ull, ~0ull, 0x3000000000000000}};
  for (int i = 0; i < 40; ++i) values.push_back(random_limbs_below_p(rng));
  for (const auto& a : values) {
    for (const auto& b : values) {
      const Fq fa = *Fq::from_canonical(a);
      const Fq fb = *Fq::from_canonical(b);
      ASSERT_EQ((fa * fb).to_canonical(), reference_mul(a, b));
      ASSERT_EQ(fa.square().to_canonical(), reference_mul(a, a));
    }
  }
}

// The processor-specific routines and the portable ones must agree.
TEST(Fq, RunTimeRoutinesAgreeWithPortableOnes) {
  std::mt19937_64 rng(13);
  const Limbs zero{};
  const std::pair<Limbs, Limbs> edges[] = {{kPMinus1, kPMinus1},
                                           {zero, kPMinus1},
                                           {kPMinus1, zero},
                                           {zero, zero},
                                           {kPMinus1, {1, 0, 0, 0}}};
  for (int i = 0; i < 2000; ++i) {
    // The first five iterations take the edge pairs, the other 1,995 take random pairs below p.
    const auto [a, b] =
        i < 5 ? edges[i] : std::pair{random_limbs_below_p(rng), random_limbs_below_p(rng)};
    ASSERT_EQ(limbs::mont_mul(a, b), limbs::mont_mul_portable(a, b));
    ASSERT_EQ(limbs::add_mod(a, b), limbs::add_mod_portable(a, b));
    ASSERT_EQ(limbs::sub_mod(a, b), limbs::sub_mod_portable(a, b));
  }
}

TEST(Fq, SumsAndDifferencesWrapAroundP) {
  const Fq max = *Fq::from_canonical(kPMinus1);
  // Sums and differences stay canonical: p - 1 plus 1 wraps to 0, 0 minus 1 to p - 1, the negation
  // of 0 stays 0 instead of p, and 2(p - 1) = 2p - 2 reduces to p - 2.
  EXPECT_EQ(max + Fq::one(), Fq::zero());
  EXPECT_EQ(Fq::zero() - Fq::one(), max);
  EXPECT_EQ(-Fq::zero(), Fq::zero());
  EXPECT_EQ((max + max).to_canonical(),
            (Limbs{limbs::kP[0] - 2, limbs::kP[1], limbs::kP[2], limbs::kP[3]}));
}

TEST(Fq, BytesRejectValuesFromPUpAndRoundTripBelow) {
  std::array<std::uint8_t, 32> be{};
  const auto write = [&](const Limbs& v) {
    // Byte i holds bits of limb 3 - i/8, shifted so the top byte comes first: i = 0 takes limb 3
    // >> 56, i = 31 takes limb 0 >> 0.
    for (std::size_t i = 0; i < 32; ++i)
      be[i] = static_cast<std::uint8_t>(v[3 - i / 8] >> (8 * (7 - i % 8)));
  };
  // Both p itself and 2^256 - 1 must be refused, while p - 1 is the largest value accepted and
  // must write back to the same 32 bytes.
  write(limbs::kP);
  EXPECT_FALSE(Fq::from_be_bytes(be).has_value());
  write({~0ull, ~0ull, ~0ull, ~0ull});
  EXPECT_FALSE(Fq::from_be_bytes(be).has_value());
  write(kPMinus1);
  const auto max = Fq::from_be_bytes(be);
  ASSERT_TRUE(max.has_value());
  EXPECT_EQ(max->to_canonical(), kPMinus1);
  std::array<std::uint8_t, 32> back{};
  max->to_be_bytes(back);
  EXPECT_EQ(back, be);
}

TEST(Fq, InversesAndRootsSquareBack) {
  std::mt19937_64 rng(2);
  int residues = 0;
  for (int i = 0; i < 200; ++i) {
    const Fq a = random_fq(rng);
    EXPECT_EQ(a * a.inverse(), Fq::one());
    const auto r = a.sqrt();
    if (r) {
      ++residues;
      EXPECT_EQ(r->square(), a);
    } else {
      // -1 is a non-residue, so exactly one of a and -a has a root.
      EXPECT_TRUE((-a).sqrt().has_value());
    }
    const auto s = a.square().sqrt();
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(*s == a || *s == -a);
  }
  // About half the non-zero elements are squares, so roughly 100 of 200 is expected; the bounds
  // catch a sqrt that always or never succeeds.
  EXPECT_GT(residues, 50);
  EXPECT_LT(residues, 150);
  EXPECT_EQ(Fq::zero().sqrt(), Fq::zero());
}

TEST(Fq, LargerRootIsTheUpperHalf) {
  // The boundary is (p - 1)/2: it and everything below count as the smaller root, and (p - 1)/2 +
  // 1 and p - 1 count as larger.
  const Fq half = *Fq::from_canonical(Fq::kPMinus1Over2);
  EXPECT_FALSE(Fq::zero().is_larger_than_negation());
  EXPECT_FALSE(Fq::one().is_larger_than_negation());
  EXPECT_FALSE(half.is_larger_than_negation());
  EXPECT_TRUE((half + Fq::one()).is_larger_than_negation());
  EXPECT_TRUE((-Fq::one()).is_larger_than_negation());
}

TEST(Fq2, ProductsMatchTheSchoolbookFormula) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 200; ++i) {
    const Fq2 a = random_fq2(rng);
    const Fq2 b = random_fq2(rng);
    const Fq2 expect{a.c0 * b.c0 - a.c1 * b.c1, a.c0 * b.c1 + a.c1 * b.c0};
    ASSERT_EQ(a * b, expect);
    ASSERT_EQ(a.square(), a * a);
    ASSERT_EQ(a * a.inverse(), Fq2::one());
  }
}

TEST(Fq2, RootsSquareBackOnEveryBranch) {
  std::mt19937_64 rng(4);
  const Fq non_residue_fq = Fq::from_u64(3);
  std::vector<Fq2> squares = {
      Fq2::zero(),
      Fq2::one(),
      {non_residue_fq, Fq::zero()},  // real non-residue of Fq: root is imaginary
      {Fq::from_u64(4), Fq::zero()},
      {Fq::zero(), Fq::from_u64(2)}};  // 2u = (1 + u)^2
  for (int i = 0; i < 200; ++i) squares.push_back(random_fq2(rng).square());
  for (const auto& a : squares) {
    const auto r = a.sqrt();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->square(), a);
  }
  // xi = 9 + u is no square, so neither is any square times xi.
  for (int i = 0; i < 100; ++i) {
    const Fq2 a = random_fq2(rng);
    // Zero is skipped because 0 · xi is 0, which has a root.
    if (a.is_zero()) continue;
    EXPECT_FALSE((a.square() * orvane_bn254::arith::kXi).sqrt().has_value());
  }
}

TEST(Fq2, LargerRootComparesImaginaryPartFirst) {
  const Fq big = -Fq::one();
  const Fq small = Fq::one();
  struct Case {
    Fq2 y;
    bool larger;
  };
  // Here -1 stands for a large canonical value (p - 1) and 1 for a small one.
  const Case cases[] = {
      {{big, small}, false},                               // c1 decides even though c0 is large
      {{small, big}, true},                                // c1 decides
      {{big, Fq::zero()}, true},                           // c1 = 0: c0 decides
      {{small, Fq::zero()}, false}, {Fq2::zero(), false},  // y == -y counts as smaller
  };
  for (const auto& c : cases) EXPECT_EQ(c.y.is_larger_than_negation(), c.larger);
}

}  // namespace
