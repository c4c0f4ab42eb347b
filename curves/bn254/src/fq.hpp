// Fq: the BN254 base field, integers modulo
//   p = 0x30644e72e131a029b85045b68181585d97816a916871ca8d3c208c16d87cfd47.
// Elements live in Montgomery form (a·2^256 mod p) on four 64-bit limbs,
// least significant first; the only ways in are `zero`, `one`, `from_u64` and
// `from_be_bytes`, which rejects values >= p, so every Fq is reduced.
// Only public data flows through this field: nothing here is constant time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "curves/bn254/src/mont_mul_x86.hpp"

namespace orvane_bn254::arith {

__extension__ typedef unsigned __int128 u128;
using Limbs = std::array<std::uint64_t, 4>;

namespace limbs {

inline constexpr Limbs kP = {0x3c208c16d87cfd47, 0x97816a916871ca8d, 0xb85045b68181585d,
                             0x30644e72e131a029};

// True when a >= b.
[[nodiscard]] constexpr bool geq(const Limbs& a, const Limbs& b) noexcept {
  for (int i = 3; i >= 0; --i) {
    if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) {
      return a[static_cast<std::size_t>(i)] > b[static_cast<std::size_t>(i)];
    }
  }
  return true;
}

// a - b mod 2^256; returns the borrow.
constexpr std::uint64_t sub(Limbs& out, const Limbs& a, const Limbs& b) noexcept {
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const u128 d = static_cast<u128>(a[i]) - b[i] - borrow;
    out[i] = static_cast<std::uint64_t>(d);
    borrow = static_cast<std::uint64_t>(d >> 64) & 1;
  }
  return borrow;
}

// a + b mod 2^256; returns the carry.
constexpr std::uint64_t add(Limbs& out, const Limbs& a, const Limbs& b) noexcept {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const u128 s = static_cast<u128>(a[i]) + b[i] + carry;
    out[i] = static_cast<std::uint64_t>(s);
    carry = static_cast<std::uint64_t>(s >> 64);
  }
  return carry;
}

[[nodiscard]] constexpr bool is_zero(const Limbs& a) noexcept {
  return (a[0] | a[1] | a[2] | a[3]) == 0;
}

// -p^-1 mod 2^64, by Newton's iteration on the 2-adic inverse.
[[nodiscard]] constexpr std::uint64_t neg_inverse_of_p() noexcept {
  std::uint64_t inv = 1;
  for (int i = 0; i < 6; ++i) inv *= 2 - kP[0] * inv;
  return ~inv + 1;
}

inline constexpr std::uint64_t kInv = neg_inverse_of_p();
static_assert(kP[0] * kInv == ~std::uint64_t{0}, "p * inv must be -1 mod 2^64");
#if defined(__x86_64__)
static_assert(x86::kModulus[0] == kP[0] && x86::kModulus[1] == kP[1] && x86::kModulus[2] == kP[2] &&
              x86::kModulus[3] == kP[3] && x86::kModulus[4] == kInv);
#endif
static_assert(kP[3] >> 62 == 0, "p < 2^254: sums of two reduced values fit in 256 bits");

// 2^k mod p for k >= 0, by doubling.
[[nodiscard]] constexpr Limbs pow2_mod_p(int k) noexcept {
  Limbs r = {1, 0, 0, 0};
  for (int i = 0; i < k; ++i) {
    Limbs d{};
    add(d, r, r);
    if (geq(d, kP)) sub(d, d, kP);
    r = d;
  }
  return r;
}

inline constexpr Limbs kR = pow2_mod_p(256);
inline constexpr Limbs kR2 = pow2_mod_p(512);

// Montgomery product a·b·2^-256 mod p of two reduced values (CIOS).
[[nodiscard]] constexpr Limbs mont_mul_portable(const Limbs& a, const Limbs& b) noexcept {
  std::uint64_t t[6] = {0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    u128 c = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      c = static_cast<u128>(a[j]) * b[i] + t[j] + (c >> 64);
      t[j] = static_cast<std::uint64_t>(c);
    }
    c = static_cast<u128>(t[4]) + (c >> 64);
    t[4] = static_cast<std::uint64_t>(c);
    t[5] = static_cast<std::uint64_t>(c >> 64);

    const std::uint64_t m = t[0] * kInv;
    c = static_cast<u128>(m) * kP[0] + t[0];
    for (std::size_t j = 1; j < 4; ++j) {
      c = static_cast<u128>(m) * kP[j] + t[j] + (c >> 64);
      t[j - 1] = static_cast<std::uint64_t>(c);
    }
    c = static_cast<u128>(t[4]) + (c >> 64);
    t[3] = static_cast<std::uint64_t>(c);
    t[4] = t[5] + static_cast<std::uint64_t>(c >> 64);
  }
  Limbs r = {t[0], t[1], t[2], t[3]};
  // With p < 2^254 the result is below 2p and t[4] stays 0.
  if (geq(r, kP)) sub(r, r, kP);
  return r;
}

// The same product; at run time on processors with MULX and ADX, by the
// branch-free routine of mont_mul_x86.hpp.
[[nodiscard]] constexpr Limbs mont_mul(const Limbs& a, const Limbs& b) noexcept {
#if defined(__x86_64__)
  if (!std::is_constant_evaluated()) {
    if (x86::kHasMulxAdx) {
      Limbs r;
      x86::mont_mul(a.data(), b.data(), r.data());
      return r;
    }
  }
#endif
  return mont_mul_portable(a, b);
}

// a + b and a - b mod p for reduced a and b.
[[nodiscard]] constexpr Limbs add_mod_portable(const Limbs& a, const Limbs& b) noexcept {
  Limbs r{};
  add(r, a, b);
  if (geq(r, kP)) sub(r, r, kP);
  return r;
}
[[nodiscard]] constexpr Limbs sub_mod_portable(const Limbs& a, const Limbs& b) noexcept {
  Limbs r{};
  if (sub(r, a, b)) add(r, r, kP);
  return r;
}

// The same sums and differences; at run time on x86-64 without branches,
// whose mispredictions on random data cost more than the arithmetic.
[[nodiscard]] constexpr Limbs add_mod(const Limbs& a, const Limbs& b) noexcept {
#if defined(__x86_64__)
  if (!std::is_constant_evaluated()) {
    Limbs r;
    x86::mod_add(a.data(), b.data(), r.data());
    return r;
  }
#endif
  return add_mod_portable(a, b);
}
[[nodiscard]] constexpr Limbs sub_mod(const Limbs& a, const Limbs& b) noexcept {
#if defined(__x86_64__)
  if (!std::is_constant_evaluated()) {
    Limbs r;
    x86::mod_sub(a.data(), b.data(), r.data());
    return r;
  }
#endif
  return sub_mod_portable(a, b);
}

}  // namespace limbs

class Fq {
 public:
  // Zero.
  constexpr Fq() noexcept = default;

  [[nodiscard]] static constexpr Fq zero() noexcept { return Fq(); }
  [[nodiscard]] static constexpr Fq one() noexcept { return Fq(limbs::kR); }
  [[nodiscard]] static constexpr Fq from_u64(std::uint64_t v) noexcept {
    return Fq(limbs::mont_mul({v, 0, 0, 0}, limbs::kR2));
  }
  // The element of value `v` (little-endian limbs); nothing when v >= p.
  [[nodiscard]] static constexpr std::optional<Fq> from_canonical(const Limbs& v) noexcept {
    if (limbs::geq(v, limbs::kP)) return std::nullopt;
    return Fq(limbs::mont_mul(v, limbs::kR2));
  }
  // Reads 32 big-endian bytes; nothing when the value is not below p.
  [[nodiscard]] static constexpr std::optional<Fq> from_be_bytes(
      std::span<const std::uint8_t, 32> in) noexcept {
    Limbs v{};
    for (std::size_t i = 0; i < 32; ++i) {
      v[3 - i / 8] = (v[3 - i / 8] << 8) | in[i];
    }
    return from_canonical(v);
  }

  // The value in [0, p), little-endian limbs.
  [[nodiscard]] constexpr Limbs to_canonical() const noexcept {
    return limbs::mont_mul(v_, {1, 0, 0, 0});
  }
  // Writes the value as 32 big-endian bytes.
  constexpr void to_be_bytes(std::span<std::uint8_t, 32> out) const noexcept {
    const Limbs v = to_canonical();
    for (std::size_t i = 0; i < 32; ++i) {
      out[i] = static_cast<std::uint8_t>(v[3 - i / 8] >> (8 * (7 - i % 8)));
    }
  }

  [[nodiscard]] constexpr bool is_zero() const noexcept { return limbs::is_zero(v_); }
  friend constexpr bool operator==(const Fq&, const Fq&) noexcept = default;

  friend constexpr Fq operator+(const Fq& a, const Fq& b) noexcept {
    return Fq(limbs::add_mod(a.v_, b.v_));
  }
  friend constexpr Fq operator-(const Fq& a, const Fq& b) noexcept {
    return Fq(limbs::sub_mod(a.v_, b.v_));
  }
  friend constexpr Fq operator-(const Fq& a) noexcept { return Fq() - a; }
  friend constexpr Fq operator*(const Fq& a, const Fq& b) noexcept {
    return Fq(limbs::mont_mul(a.v_, b.v_));
  }
  constexpr Fq& operator+=(const Fq& b) noexcept { return *this = *this + b; }
  constexpr Fq& operator-=(const Fq& b) noexcept { return *this = *this - b; }
  constexpr Fq& operator*=(const Fq& b) noexcept { return *this = *this * b; }

  [[nodiscard]] constexpr Fq square() const noexcept { return *this * *this; }
  [[nodiscard]] constexpr Fq dbl() const noexcept { return *this + *this; }

  // this^e for a 256-bit exponent e (little-endian limbs), 4-bit fixed window.
  [[nodiscard]] constexpr Fq pow(const Limbs& e) const noexcept {
    std::array<Fq, 16> table{};
    table[0] = one();
    for (std::size_t i = 1; i < 16; ++i) table[i] = table[i - 1] * *this;
    Fq acc = one();
    bool started = false;
    for (int w = 63; w >= 0; --w) {
      const auto nibble = static_cast<std::size_t>(
          (e[static_cast<std::size_t>(w) / 16] >> (4 * (static_cast<std::size_t>(w) % 16))) & 0xf);
      if (started) acc = acc.square().square().square().square();
      if (nibble != 0) {
        acc = started ? acc * table[nibble] : table[nibble];
        started = true;
      }
    }
    return acc;
  }

  // 1/this by Fermat's little theorem; the inverse of zero is zero.
  [[nodiscard]] constexpr Fq inverse() const noexcept { return pow(kPMinus2); }

  // A square root (this^((p+1)/4), as p = 3 mod 4); nothing for a non-residue.
  [[nodiscard]] constexpr std::optional<Fq> sqrt() const noexcept {
    const Fq r = pow(kPPlus1Over4);
    if (r.square() != *this) return std::nullopt;
    return r;
  }

  // True when the value, as an integer in [0, p), exceeds that of its negation:
  // the "larger root" of the pair {y, -y}. Zero is not larger.
  [[nodiscard]] constexpr bool is_larger_than_negation() const noexcept {
    return !limbs::geq(kPMinus1Over2, to_canonical());
  }

  static constexpr Limbs kPMinus2 = {0x3c208c16d87cfd45, 0x97816a916871ca8d, 0xb85045b68181585d,
                                     0x30644e72e131a029};
  static constexpr Limbs kPPlus1Over4 = {0x4f082305b61f3f52, 0x65e05aa45a1c72a3, 0x6e14116da0605617,
                                         0x0c19139cb84c680a};
  static constexpr Limbs kPMinus3Over4 = {0x4f082305b61f3f51, 0x65e05aa45a1c72a3,
                                          0x6e14116da0605617, 0x0c19139cb84c680a};
  static constexpr Limbs kPMinus1Over2 = {0x9e10460b6c3e7ea3, 0xcbc0b548b438e546,
                                          0xdc2822db40c0ac2e, 0x183227397098d014};

 private:
  constexpr explicit Fq(const Limbs& montgomery) noexcept : v_(montgomery) {}
  Limbs v_{};
};

namespace detail {
// k·x + c == p: checks the exponent constants above.
[[nodiscard]] constexpr bool times_plus_is_p(const Limbs& x, std::uint64_t k, std::uint64_t c) {
  Limbs acc{};
  for (std::uint64_t i = 0; i < k; ++i) limbs::add(acc, acc, x);
  limbs::add(acc, acc, {c, 0, 0, 0});
  return acc == limbs::kP;
}
static_assert(times_plus_is_p(Fq::kPMinus2, 1, 2));
static_assert(times_plus_is_p(Fq::kPMinus3Over4, 4, 3));
static_assert(Fq::kPPlus1Over4 == Limbs{Fq::kPMinus3Over4[0] + 1, Fq::kPMinus3Over4[1],
                                        Fq::kPMinus3Over4[2], Fq::kPMinus3Over4[3]});
static_assert(times_plus_is_p(Fq::kPMinus1Over2, 2, 1));
}  // namespace detail

static_assert(Fq::from_u64(7) * Fq::from_u64(6) == Fq::from_u64(42));
static_assert((Fq::from_u64(5) - Fq::from_u64(9)) + Fq::from_u64(4) == Fq::zero());
static_assert(Fq::from_u64(3).inverse() * Fq::from_u64(3) == Fq::one());
static_assert(!Fq::from_u64(3).sqrt().has_value(), "3 is a non-residue: no G1 point has x = 0");

}  // namespace orvane_bn254::arith
