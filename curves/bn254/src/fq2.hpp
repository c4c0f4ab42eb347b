// Fq2 = Fq[u]/(u^2 + 1): c0 + c1·u, c0 the real and c1 the imaginary part.
#pragma once

#include <optional>

#include "curves/bn254/src/fq.hpp"

namespace orvane_bn254::arith {

class Fq2 {
 public:
  Fq c0;
  Fq c1;

  [[nodiscard]] static constexpr Fq2 zero() noexcept { return {}; }
  [[nodiscard]] static constexpr Fq2 one() noexcept { return {Fq::one(), Fq::zero()}; }

  [[nodiscard]] constexpr bool is_zero() const noexcept { return c0.is_zero() && c1.is_zero(); }
  friend constexpr bool operator==(const Fq2&, const Fq2&) noexcept = default;

  friend constexpr Fq2 operator+(const Fq2& a, const Fq2& b) noexcept {
    return {a.c0 + b.c0, a.c1 + b.c1};
  }
  friend constexpr Fq2 operator-(const Fq2& a, const Fq2& b) noexcept {
    return {a.c0 - b.c0, a.c1 - b.c1};
  }
  friend constexpr Fq2 operator-(const Fq2& a) noexcept { return {-a.c0, -a.c1}; }
  // Karatsuba: three base-field products.
  friend constexpr Fq2 operator*(const Fq2& a, const Fq2& b) noexcept {
    const Fq v0 = a.c0 * b.c0;
    const Fq v1 = a.c1 * b.c1;
    return {v0 - v1, (a.c0 + a.c1) * (b.c0 + b.c1) - v0 - v1};
  }
  friend constexpr Fq2 operator*(const Fq2& a, const Fq& k) noexcept {
    return {a.c0 * k, a.c1 * k};
  }
  constexpr Fq2& operator+=(const Fq2& b) noexcept { return *this = *this + b; }
  constexpr Fq2& operator-=(const Fq2& b) noexcept { return *this = *this - b; }
  constexpr Fq2& operator*=(const Fq2& b) noexcept { return *this = *this * b; }

  // (c0 + c1)(c0 - c1) + 2·c0·c1·u: two base-field products.
  [[nodiscard]] constexpr Fq2 square() const noexcept {
    const Fq m = c0 * c1;
    return {(c0 + c1) * (c0 - c1), m.dbl()};
  }
  [[nodiscard]] constexpr Fq2 dbl() const noexcept { return {c0.dbl(), c1.dbl()}; }
  // The Frobenius map x -> x^p.
  [[nodiscard]] constexpr Fq2 conjugate() const noexcept { return {c0, -c1}; }
  // c0^2 + c1^2, the norm down to Fq.
  [[nodiscard]] constexpr Fq norm() const noexcept { return c0.square() + c1.square(); }

  // The inverse of zero is zero.
  [[nodiscard]] constexpr Fq2 inverse() const noexcept {
    const Fq t = norm().inverse();
    return {c0 * t, -(c1 * t)};
  }

  // this^e for a 256-bit exponent e, plain square and multiply (constants only).
  [[nodiscard]] constexpr Fq2 pow(const Limbs& e) const noexcept {
    Fq2 acc = one();
    for (int bit = 255; bit >= 0; --bit) {
      acc = acc.square();
      if ((e[static_cast<std::size_t>(bit) / 64] >> (static_cast<std::size_t>(bit) % 64)) & 1) {
        acc *= *this;
      }
    }
    return acc;
  }

  // A square root; nothing for a non-residue. Costs two base-field
  // exponentiations: the norm's root, then one power that yields both the root
  // of the real part and its inverse (so no inversion is needed).
  [[nodiscard]] constexpr std::optional<Fq2> sqrt() const noexcept {
    if (c1.is_zero()) {
      if (const auto s = c0.sqrt()) return Fq2{*s, Fq::zero()};
      // -1 is a non-residue, so -c0 is a residue and (s·u)^2 = -s^2 = c0.
      if (const auto s = (-c0).sqrt()) return Fq2{Fq::zero(), *s};
      return std::nullopt;
    }
    // a is a square in Fq2 exactly when its norm is a square in Fq.
    const auto gamma = norm().sqrt();
    if (!gamma) return std::nullopt;
    // delta = (c0 + gamma)/2 and delta' = (c0 - gamma)/2 multiply to -c1^2/4,
    // a non-residue, so exactly one of them is a square.
    const Fq delta = (c0 + *gamma) * kHalf;
    const Fq t = delta.pow(Fq::kPMinus3Over4);
    const Fq x0 = delta * t;
    Fq2 root{};
    if (x0.square() == delta) {
      // t = 1/x0: the root is x0 + c1/(2·x0)·u.
      root = {x0, c1 * t * kHalf};
    } else {
      // t^2 = -1/delta, so c1·t/2 is a root of delta', and 1/t = -delta·t.
      root = {c1 * t * kHalf, -(delta * t)};
    }
    if (root.square() != *this) return std::nullopt;
    return root;
  }

  // The "larger root" order of the point encodings: compare with the negation
  // by c1 first and, when c1 equals its negation (c1 = 0), by c0.
  [[nodiscard]] constexpr bool is_larger_than_negation() const noexcept {
    if (!c1.is_zero()) return c1.is_larger_than_negation();
    return c0.is_larger_than_negation();
  }

  static constexpr Fq kHalf = Fq::from_u64(2).inverse();
};

// The twist's non-residue xi = 9 + u.
inline constexpr Fq2 kXi = {Fq::from_u64(9), Fq::one()};

static_assert(kXi * kXi.inverse() == Fq2::one());
static_assert(Fq2{Fq::zero(), Fq::one()}.square() == -Fq2::one(), "u^2 = -1");
static_assert(Fq2{Fq::from_u64(5), Fq::from_u64(7)}.sqrt().has_value());

}  // namespace orvane_bn254::arith
