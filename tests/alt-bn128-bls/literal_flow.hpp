// Test support: the G2 addition performed step by step as its rule states,
// every shortcut left out; the oracle of the fast addition and aggregation.
#pragma once

#include <array>
#include <optional>

#include "alt-bn128-bls/src/g2_point.hpp"
#include "curves/bn254/src/compression.hpp"
#include "curves/bn254/src/encoding.hpp"
#include "curves/bn254/src/subgroup.hpp"

namespace bn254_test {

// Compress each operand, decode it again without the all-zero shortcut,
// require G2 membership by [r]P = O, add, compress the sum (the identity as
// 0x40 and zero bytes), decompress it.
inline std::optional<orvane_alt_bn128_bls::G2Point> literal_checked_add(
    const orvane_alt_bn128_bls::G2Point& a, const orvane_alt_bn128_bls::G2Point& b) {
  namespace codec = orvane_bn254::compression::target_arch;
  namespace encoding = orvane_bn254::encoding;
  using orvane_bn254::arith::G2;
  std::array<orvane_bn254::arith::G2Affine, 2> operands{};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto compressed = codec::alt_bn128_g2_compress((i == 0 ? a : b).bytes);
    if (!compressed) return std::nullopt;
    const auto decoded = encoding::decode_g2_compressed(*compressed);
    if (!decoded || !orvane_bn254::arith::is_in_g2_by_order(*decoded)) return std::nullopt;
    operands[i] = *decoded;
  }
  std::array<std::uint8_t, 64> sum{};
  encoding::write_g2_compressed(G2::from_affine(operands[0]).add(operands[1]).to_affine(), sum);
  const auto out = codec::alt_bn128_g2_decompress(sum);
  if (!out) return std::nullopt;
  return orvane_alt_bn128_bls::G2Point{*out};
}

}  // namespace bn254_test
