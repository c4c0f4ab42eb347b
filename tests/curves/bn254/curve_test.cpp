// Group law of G1 and the twist, the endomorphism psi, and the fast G2
// membership test against the plain [r]P test.
#include <gtest/gtest.h>

#include "curves/bn254/src/subgroup.hpp"
#include "tests/curves/bn254/arith.hpp"

namespace {

using namespace bn254_test;
using orvane_bn254::arith::is_in_g2;
using orvane_bn254::arith::is_in_g2_by_order;
using orvane_bn254::arith::kR;
using orvane_bn254::arith::psi;

// Group-law identities that every correct addition satisfies, on Jacobian
// inputs with Z != 1 so the mixed and the full formulas both get exercised.
template <class Jac, class Aff>
void expect_group_law(const Aff& p, const Aff& q, const Aff& s) {
  const Jac jp = Jac::from_affine(p).dbl().add(Jac::from_affine(p).neg());  // p, with Z != 1
  ASSERT_EQ(jp.to_affine(), p);
  const Jac jq = Jac::from_affine(q);
  EXPECT_EQ(jp.add(jq), jp.add(q)) << "full and mixed addition agree";
  EXPECT_EQ(jp.add(jq), jq.add(jp)) << "commutative";
  EXPECT_EQ(jp.add(jq).add(s), jp.add(jq.add(s))) << "associative";
  EXPECT_EQ(jp.add(jp), jp.dbl()) << "P + P doubles";
  EXPECT_EQ(jp.add(p), jp.dbl()) << "mixed P + P doubles";
  EXPECT_TRUE(jp.add(jp.neg()).is_identity()) << "P + (-P)";
  EXPECT_TRUE(jp.add(p.neg()).is_identity()) << "mixed P + (-P)";
  EXPECT_EQ(jp.add(Jac::identity()), jp);
  EXPECT_EQ(Jac::identity().add(p), jp);
  EXPECT_EQ(jp.add(Aff::identity()), jp);
  EXPECT_TRUE(Jac::identity().dbl().is_identity());
  EXPECT_TRUE(jp.add(jq).to_affine().is_on_curve());
  EXPECT_TRUE(jp.dbl().to_affine().is_on_curve());
}

TEST(G1, GroupLawHoldsOnRandomPoints) {
  std::mt19937_64 rng(5);
  ASSERT_TRUE(kG1Generator.is_on_curve());
  for (int i = 0; i < 20; ++i) {
    expect_group_law<G1>(random_g1_point(rng), random_g1_point(rng), random_g1_point(rng));
  }
}

TEST(G1, EveryCurvePointHasOrderR) {
  std::mt19937_64 rng(6);
  EXPECT_TRUE(G1::mul(kG1Generator, kR).is_identity());
  EXPECT_TRUE(G1::mul(random_g1_point(rng), kR).is_identity());
  const std::uint64_t three[] = {3};
  EXPECT_EQ(G1::mul(kG1Generator, three), G1::from_affine(kG1Generator).dbl().add(kG1Generator));
}

TEST(G2, GroupLawHoldsOnTwistPoints) {
  std::mt19937_64 rng(7);
  ASSERT_TRUE(kG2Generator.is_on_curve());
  for (int i = 0; i < 10; ++i) {
    expect_group_law<G2>(random_twist_point(rng), random_twist_point(rng), random_g2_point(rng));
  }
}

TEST(G2, PsiMapsTheTwistToItselfAndActsAsSixXSquaredOnG2) {
  std::mt19937_64 rng(8);
  // On G2, psi is multiplication by its eigenvalue 6x^2 (= p mod r).
  using orvane_bn254::arith::u128;
  const u128 six_x2 = u128{6} * orvane_bn254::arith::kBnX * orvane_bn254::arith::kBnX;
  const std::uint64_t k[2] = {static_cast<std::uint64_t>(six_x2),
                              static_cast<std::uint64_t>(six_x2 >> 64)};
  for (int i = 0; i < 5; ++i) {
    const G2Affine p = random_g2_point(rng);
    EXPECT_EQ(psi(G2::from_affine(p)), G2::mul(p, k));
    const G2Affine t = random_twist_point(rng);
    EXPECT_TRUE(psi(G2::from_affine(t)).to_affine().is_on_curve());
    EXPECT_NE(psi(G2::from_affine(t)), G2::mul(t, k)) << "off G2 the eigenvalue fails";
  }
}

// h = (twist order)/r = 10069 · 5864401 · 1875725156269 · (a 177-bit prime).
// Multiplying a twist point by r·h/q leaves its component of order q.
constexpr std::uint64_t kTorsion10069[] = {  // r·h/10069, little-endian
    0x1dbbfa43015f1659, 0x88a0ba9334d5d06e, 0xc616fa58e5b72d72, 0x8ec12d22f6541370,
    0x85dd3e299a8fab26, 0xf2ec8020adba71a1, 0xb0cfb56a567ea5a2, 0x00003b89d84c6eaa};

TEST(G2, FastMembershipTestAgreesWithOrderTest) {
  std::mt19937_64 rng(9);
  struct Case {
    const char* what;
    G2Affine p;
    bool in_g2;
  };
  std::vector<Case> cases = {
      {"identity", G2Affine::identity(), true},
      {"generator", kG2Generator, true},
      {"negated generator", kG2Generator.neg(), true},
      {"doubled generator", G2::from_affine(kG2Generator).dbl().to_affine(), true},
  };
  for (int i = 0; i < 8; ++i) {
    cases.push_back({"random G2 point", random_g2_point(rng), true});
    cases.push_back({"random twist point", random_twist_point(rng), false});
  }
  // Points off G2 by a small component only: the hardest to tell apart.
  for (int i = 0; i < 4; ++i) {
    const G2 torsion = G2::mul(random_twist_point(rng), kTorsion10069);
    ASSERT_FALSE(torsion.is_identity());
    ASSERT_TRUE(G2::mul(torsion.to_affine(), std::array<std::uint64_t, 1>{10069}).is_identity());
    cases.push_back({"order-10069 point", torsion.to_affine(), false});
    cases.push_back(
        {"G2 point plus order-10069 point", torsion.add(random_g2_point(rng)).to_affine(), false});
  }
  for (const auto& c : cases) {
    ASSERT_TRUE(c.p.is_on_curve()) << c.what;
    EXPECT_EQ(is_in_g2_by_order(c.p), c.in_g2) << c.what;
    EXPECT_EQ(is_in_g2(c.p), c.in_g2) << c.what;
  }
}

}  // namespace
