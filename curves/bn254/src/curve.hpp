// G1: y^2 = x^3 + 3 over Fq (prime order r, every point is in G1).
// G2 twist: y^2 = x^3 + 3/(9 + u) over Fq2 (order r·h; G2 is its order-r subgroup).
// Points are Jacobian inside (x = X/Z^2, y = Y/Z^3, Z = 0 the identity) and
// affine at the byte boundary.
#pragma once

#include <cstdint>
#include <span>

#include "curves/bn254/src/fq2.hpp"

namespace orvane_bn254::arith {

struct G1Params {
  using Field = Fq;
  static constexpr Fq kB = Fq::from_u64(3);
};

struct G2Params {
  using Field = Fq2;
  static constexpr Fq2 kB = Fq2{Fq::from_u64(3), Fq::zero()} * kXi.inverse();
};
static_assert(G2Params::kB * kXi == Fq2{Fq::from_u64(3), Fq::zero()});
static_assert(!G2Params::kB.sqrt().has_value(), "b' is a non-residue: no twist point has x = 0");

// A finite point in affine coordinates, or the identity.
template <class Params>
struct Affine {
  using F = typename Params::Field;
  F x{};
  F y{};
  bool infinity = true;

  [[nodiscard]] static constexpr Affine identity() noexcept { return {}; }
  [[nodiscard]] static constexpr Affine point(const F& x, const F& y) noexcept {
    return {x, y, false};
  }
  // True for the identity and for finite points with y^2 = x^3 + b.
  [[nodiscard]] constexpr bool is_on_curve() const noexcept {
    return infinity || y.square() == x.square() * x + Params::kB;
  }
  [[nodiscard]] constexpr Affine neg() const noexcept { return {x, -y, infinity}; }
  friend constexpr bool operator==(const Affine& a, const Affine& b) noexcept {
    if (a.infinity || b.infinity) return a.infinity == b.infinity;
    return a.x == b.x && a.y == b.y;
  }
};

template <class Params>
class Jacobian {
 public:
  using F = typename Params::Field;
  using AffinePoint = Affine<Params>;

  F x = F::one();
  F y = F::one();
  F z{};

  [[nodiscard]] static constexpr Jacobian identity() noexcept { return {}; }
  [[nodiscard]] static constexpr Jacobian from_affine(const AffinePoint& p) noexcept {
    if (p.infinity) return identity();
    return {p.x, p.y, F::one()};
  }

  [[nodiscard]] constexpr bool is_identity() const noexcept { return z.is_zero(); }
  [[nodiscard]] constexpr Jacobian neg() const noexcept { return {x, -y, z}; }

  // One inversion.
  [[nodiscard]] constexpr AffinePoint to_affine() const noexcept {
    if (is_identity()) return AffinePoint::identity();
    const F zi = z.inverse();
    const F zi2 = zi.square();
    return AffinePoint::point(x * zi2, y * zi2 * zi);
  }

  friend constexpr bool operator==(const Jacobian& a, const Jacobian& b) noexcept {
    if (a.is_identity() || b.is_identity()) return a.is_identity() == b.is_identity();
    const F az2 = a.z.square();
    const F bz2 = b.z.square();
    return a.x * bz2 == b.x * az2 && a.y * bz2 * b.z == b.y * az2 * a.z;
  }

  // 2·this (dbl-2009-l, a = 0).
  [[nodiscard]] constexpr Jacobian dbl() const noexcept {
    if (is_identity()) return *this;
    const F a = x.square();
    const F b = y.square();
    const F c = b.square();
    const F d = ((x + b).square() - a - c).dbl();
    const F e = a.dbl() + a;
    const F f = e.square();
    Jacobian r;
    r.x = f - d.dbl();
    r.y = e * (d - r.x) - c.dbl().dbl().dbl();
    r.z = (y * z).dbl();
    return r;
  }

  // this + q for any two points: the identity, q = this and q = -this included
  // (add-2007-bl with the exceptional cases dispatched).
  [[nodiscard]] constexpr Jacobian add(const Jacobian& q) const noexcept {
    if (is_identity()) return q;
    if (q.is_identity()) return *this;
    const F z1z1 = z.square();
    const F z2z2 = q.z.square();
    const F u1 = x * z2z2;
    const F u2 = q.x * z1z1;
    const F s1 = y * q.z * z2z2;
    const F s2 = q.y * z * z1z1;
    const F h = u2 - u1;
    const F rr = (s2 - s1).dbl();
    if (h.is_zero()) return rr.is_zero() ? dbl() : identity();
    const F i = h.dbl().square();
    const F j = h * i;
    const F v = u1 * i;
    Jacobian r;
    r.x = rr.square() - j - v.dbl();
    r.y = rr * (v - r.x) - (s1 * j).dbl();
    r.z = ((z + q.z).square() - z1z1 - z2z2) * h;
    return r;
  }

  // this + q for an affine q, any two points (madd-2007-bl).
  [[nodiscard]] constexpr Jacobian add(const AffinePoint& q) const noexcept {
    if (q.infinity) return *this;
    if (is_identity()) return from_affine(q);
    const F z1z1 = z.square();
    const F u2 = q.x * z1z1;
    const F s2 = q.y * z * z1z1;
    const F h = u2 - x;
    const F rr = (s2 - y).dbl();
    if (h.is_zero()) return rr.is_zero() ? dbl() : identity();
    const F hh = h.square();
    const F i = hh.dbl().dbl();
    const F j = h * i;
    const F v = x * i;
    Jacobian r;
    r.x = rr.square() - j - v.dbl();
    r.y = rr * (v - r.x) - (y * j).dbl();
    r.z = (z + h).square() - z1z1 - hh;
    return r;
  }

  // [k]·p for an affine p and a scalar k of any length (little-endian limbs),
  // left-to-right double and add.
  [[nodiscard]] static constexpr Jacobian mul(const AffinePoint& p,
                                              std::span<const std::uint64_t> k) noexcept {
    Jacobian acc = identity();
    for (std::size_t i = k.size() * 64; i-- > 0;) {
      acc = acc.dbl();
      if ((k[i / 64] >> (i % 64)) & 1) acc = acc.add(p);
    }
    return acc;
  }
};

using G1Affine = Affine<G1Params>;
using G1 = Jacobian<G1Params>;
using G2Affine = Affine<G2Params>;
using G2 = Jacobian<G2Params>;

}  // namespace orvane_bn254::arith
