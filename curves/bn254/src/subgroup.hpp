// Membership in G2, the order-r subgroup of the twist.
#pragma once

#include <cstdint>

#include "curves/bn254/src/curve.hpp"

namespace orvane_bn254::arith {

// The BN parameter x: p = 36x^4 + 36x^3 + 24x^2 + 6x + 1, r = 36x^4 + 36x^3 + 18x^2 + 6x + 1.
inline constexpr std::uint64_t kBnX = 0x44e992b44a6909f1;

// The group order r, little-endian limbs.
inline constexpr Limbs kR = {0x43e1f593f0000001, 0x2833e84879b97091, 0xb85045b68181585d,
                             0x30644e72e131a029};

// The untwist-Frobenius-twist endomorphism psi(x, y) = (conj(x)·xi^((p-1)/3),
// conj(y)·xi^((p-1)/2)); on G2 it acts as multiplication by p mod r.
[[nodiscard]] G2 psi(const G2& q) noexcept;

// True when `p` lies in G2; the identity does. Precondition: `p` is on the twist.
// Tests [x+1]P + psi([x]P) + psi^2([x]P) == psi^3([2x]P) (Dai, Lin, Zhao and
// Zhou, eprint 2022/348), which costs one 63-bit scalar multiplication.
[[nodiscard]] bool is_in_g2(const G2Affine& p) noexcept;

// The same answer by the definition, [r]P == identity: a 254-bit scalar
// multiplication. Kept as the oracle of `is_in_g2`.
[[nodiscard]] bool is_in_g2_by_order(const G2Affine& p) noexcept;

}  // namespace orvane_bn254::arith
