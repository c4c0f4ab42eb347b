/*
 * Decides whether a twist point lies in G2 in two ways: by an endomorphism relation, and by
 * multiplying by r. psi conjugates each projective coordinate and scales x and y by two constants
 * that are powers of xi computed at compile time. mul_by_x walks a signed-digit form of x that is
 * built and then checked against x at compile time. is_in_g2 computes [x]P once and feeds it to
 * psi, psi^2 and the doubled psi^3 side, so only one scalar multiplication is paid.
 */
#include "curves/bn254/src/subgroup.hpp"

#include <array>

namespace orvane_bn254::arith {
namespace {

constexpr Fq2 kPsiX = kXi.pow(
    {0x69602eb24829a9c2, 0xdd2b2385cd7b4384, 0xe81ac1e7808072c9, 0x10216f7ba065e00d});  // (p-1)/3
constexpr Fq2 kPsiY = kXi.pow(Fq::kPMinus1Over2);
// Scaling x by kPsiX and y by kPsiY multiplies x^3 and y^2 by the same factor, which psi needs to
// keep the curve equation balanced.
static_assert(kPsiX.square() * kPsiX == kPsiY.square(), "both are powers of xi^((p-1)/6)");

// Non-adjacent form of x, least significant digit first.
constexpr std::size_t kNafLength = 65;
// A digit is -1 when the low two bits are 11; adding 1 then clears a run of ones. For example, k =
// 7 gives digits -1,0,0,1 because 7 = 8 - 1. k is 128-bit, so k + 1 cannot wrap.
constexpr std::array<std::int8_t, kNafLength> kBnXNaf = [] {
  std::array<std::int8_t, kNafLength> naf{};
  u128 k = kBnX;
  for (std::size_t i = 0; k != 0; ++i) {
    if (k & 1) {
      naf[i] = (k & 3) == 3 ? -1 : 1;
      k = naf[i] == 1 ? k - 1 : k + 1;
    }
    k >>= 1;
  }
  return naf;
}();

constexpr bool naf_is_x() {
  u128 acc = 0;
  for (std::size_t i = kNafLength; i-- > 0;) {
    acc = acc * 2;
    if (kBnXNaf[i] == 1) acc += 1;
    if (kBnXNaf[i] == -1) acc -= 1;
  }
  return acc == kBnX;
}
static_assert(naf_is_x());

// Left-to-right double-and-add over the signed digits. p is negated once up front, so a -1 digit
// costs one addition like a 1 digit.
G2 mul_by_x(const G2Affine& p) noexcept {
  const G2Affine minus = p.neg();
  G2 acc = G2::identity();
  for (std::size_t i = kNafLength; i-- > 0;) {
    acc = acc.dbl();
    if (kBnXNaf[i] == 1) acc = acc.add(p);
    if (kBnXNaf[i] == -1) acc = acc.add(minus);
  }
  return acc;
}

}  // namespace

G2 psi(const G2& q) noexcept {
  return {q.x.conjugate() * kPsiX, q.y.conjugate() * kPsiY, q.z.conjugate()};
}

bool is_in_g2(const G2Affine& p) noexcept {
  // The identity returns true at once, before any scalar multiplication.
  if (p.infinity) return true;
  const G2 xp = mul_by_x(p);
  const G2 psi1 = psi(xp);
  const G2 psi2 = psi(psi1);
  const G2 lhs = xp.add(p).add(psi1).add(psi2);
  const G2 rhs = psi(psi(psi(xp.dbl())));
  return lhs == rhs;
}

bool is_in_g2_by_order(const G2Affine& p) noexcept { return G2::mul(p, kR).is_identity(); }

}  // namespace orvane_bn254::arith
