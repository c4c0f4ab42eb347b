// Test support: random field elements and points.
#pragma once

#include <random>

#include "curves/bn254/src/curve.hpp"
#include "curves/bn254/src/encoding.hpp"

namespace bn254_test {

using orvane_bn254::arith::Fq;
using orvane_bn254::arith::Fq2;
using orvane_bn254::arith::G1;
using orvane_bn254::arith::G1Affine;
using orvane_bn254::arith::G2;
using orvane_bn254::arith::G2Affine;
using orvane_bn254::arith::Limbs;

inline Limbs random_limbs_below_p(std::mt19937_64& rng) {
  for (;;) {
    Limbs v = {rng(), rng(), rng(), rng() & 0x3fffffffffffffff};
    if (!orvane_bn254::arith::limbs::geq(v, orvane_bn254::arith::limbs::kP)) return v;
  }
}

inline Fq random_fq(std::mt19937_64& rng) { return *Fq::from_canonical(random_limbs_below_p(rng)); }
inline Fq2 random_fq2(std::mt19937_64& rng) { return {random_fq(rng), random_fq(rng)}; }

inline Fq fq_from_hex(std::string_view be_hex) {
  std::array<std::uint8_t, 32> b{};
  for (std::size_t i = 0; i < 32; ++i) {
    b[i] = static_cast<std::uint8_t>(std::stoul(std::string(be_hex.substr(2 * i, 2)), nullptr, 16));
  }
  return *Fq::from_be_bytes(b);
}

inline const G1Affine kG1Generator = G1Affine::point(Fq::from_u64(1), Fq::from_u64(2));
inline const G2Affine kG2Generator = G2Affine::point(
    {fq_from_hex("1800deef121f1e76426a00665e5c4479674322d4f75edadd46debd5cd992f6ed"),
     fq_from_hex("198e9393920d483a7260bfb731fb5d25f1aa493335a9e71297e485b7aef312c2")},
    {fq_from_hex("12c85ea5db8c6deb4aab71808dcb408fe3d1e7690c43d37b4ce6cc0166fa7daa"),
     fq_from_hex("090689d0585ff075ec9e99ad690c3395bc4b313370b38ef355acdadcd122975b")});

// A random point of the twist (almost surely outside G2): the point at a random x.
inline G2Affine random_twist_point(std::mt19937_64& rng) {
  for (;;) {
    if (auto p = orvane_bn254::encoding::g2_from_x(random_fq2(rng), rng() & 1)) return *p;
  }
}

// A random point of G1 on the curve.
inline G1Affine random_g1_point(std::mt19937_64& rng) {
  for (;;) {
    if (auto p = orvane_bn254::encoding::g1_from_x(random_fq(rng), rng() & 1)) return *p;
  }
}

// A random point of G2: a random multiple of the generator.
inline G2Affine random_g2_point(std::mt19937_64& rng) {
  const std::uint64_t k[2] = {rng(), rng()};
  return G2::mul(kG2Generator, k).to_affine();
}

}  // namespace bn254_test
