/*
 * Builds the test signer set by multiplying fixed BN254 generators by small scalars and writing
 * each product in compressed form. The anonymous helpers serve only make_signers, and nothing is
 * kept between calls.
 */
#include "testing/orvane_node/signers.hpp"

#include <span>

#include "curves/bn254/src/curve.hpp"
#include "curves/bn254/src/encoding.hpp"

namespace tolvik::testing::orvane_node {
namespace {

using namespace orvane_bn254::arith;
namespace enc = orvane_bn254::encoding;

// Reads exactly 64 lowercase hex digits, most significant byte first. Uppercase or short input is
// not checked, and the dereference assumes the bytes form a valid field element.
Fq fq(const char* hex) {
  std::array<std::uint8_t, 32> b{};
  for (std::size_t i = 0; i < 32; ++i) {
    auto nibble = [](char c) {
      return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    };
    b[i] = static_cast<std::uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
  }
  return *Fq::from_be_bytes(b);
}

// The standard generators of G1 and G2.
G1Affine g1_generator() { return G1Affine::point(Fq::from_u64(1), Fq::from_u64(2)); }

G2Affine g2_generator() {
  return G2Affine::point(
      Fq2{fq("1800deef121f1e76426a00665e5c4479674322d4f75edadd46debd5cd992f6ed"),
          fq("198e9393920d483a7260bfb731fb5d25f1aa493335a9e71297e485b7aef312c2")},
      Fq2{fq("12c85ea5db8c6deb4aab71808dcb408fe3d1e7690c43d37b4ce6cc0166fa7daa"),
          fq("090689d0585ff075ec9e99ad690c3395bc4b313370b38ef355acdadcd122975b")});
}

// Passes k as a single 64-bit limb to G2::mul, so the scalar can be at most 2^64-1.
std::array<std::uint8_t, 64> g2_times(std::uint64_t k) {
  const std::uint64_t scalar[] = {k};
  std::array<std::uint8_t, 64> out{};
  enc::write_g2_compressed(G2::mul(g2_generator(), scalar).to_affine(), out);
  return out;
}

std::array<std::uint8_t, 32> g1_times(std::uint64_t k) {
  const std::uint64_t scalar[] = {k};
  std::array<std::uint8_t, 32> out{};
  enc::write_g1_compressed(G1::mul(g1_generator(), scalar).to_affine(), out);
  return out;
}

}  // namespace

Signers make_signers(std::size_t n) {
  Signers s;
  s.pubkeys.reserve(n);
  s.signatures.reserve(n);
  for (std::uint64_t i = 1; i <= n; ++i) {
    s.pubkeys.push_back(g2_times(i));
    s.signatures.push_back(g1_times(i));
  }
  // For n = 3 the sum is 1+2+3 = 6, so the aggregates are [6]·G2 and [6]·G1. These equal the sums
  // of the per-signer points without adding any points here.
  const std::uint64_t sum = n * (n + 1) / 2;
  s.aggregate_pubkey = g2_times(sum);
  s.aggregate_signature = g1_times(sum);
  return s;
}

}  // namespace tolvik::testing::orvane_node
