// The compressed and uncompressed byte forms of G1 and G2 points.
//
//   G1Point            64 bytes  x || y                      (EIP-196)
//   G1CompressedPoint  32 bytes  x, flags in byte 0
//   G2Point           128 bytes  x.c1 || x.c0 || y.c1 || y.c0 (EIP-197)
//   G2CompressedPoint  64 bytes  x.c1 || x.c0, flags in byte 0
//
// Words are 32 bytes big-endian. All zero bytes are the identity in every
// form. Pure functions: they return an error kind on malformed input and
// never throw.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>

#include "curves/bn254/src/errors.hpp"

namespace orvane_bn254::compression::target_arch {

// Decompresses a 32-byte G1 form. All zero, or the infinity flag with x below
// p, gives 64 zero bytes; otherwise y is computed from x (on the curve by
// construction). Errors: InvalidInputSize, G1DecompressionFailed (both flags,
// x >= p, or x^3 + 3 has no root).
[[nodiscard]] std::expected<std::array<std::uint8_t, 64>, Bn254CodecError> alt_bn128_g1_decompress(
    std::span<const std::uint8_t> input) noexcept;

// Compresses 64 bytes of G1 coordinates, which need not lie on the curve: x
// with the larger-root flag when y > -y. All zero gives 32 zero bytes, the
// infinity flag in the y word gives 0x40 followed by zero bytes. Errors:
// InvalidInputSize, G1CompressionFailed (a word >= p or both flags in the y word).
[[nodiscard]] std::expected<std::array<std::uint8_t, 32>, Bn254CodecError> alt_bn128_g1_compress(
    std::span<const std::uint8_t> input) noexcept;

// Decompresses a 64-byte G2 form as its G1 counterpart does; the result is on
// the twist but need not lie in G2. Errors: InvalidInputSize, G2DecompressionFailed.
[[nodiscard]] std::expected<std::array<std::uint8_t, 128>, Bn254CodecError> alt_bn128_g2_decompress(
    std::span<const std::uint8_t> input) noexcept;

// Compresses 128 bytes of G2 coordinates as its G1 counterpart does; roots
// compare by c1, then by c0. Errors: InvalidInputSize, G2CompressionFailed.
[[nodiscard]] std::expected<std::array<std::uint8_t, 64>, Bn254CodecError> alt_bn128_g2_compress(
    std::span<const std::uint8_t> input) noexcept;

}  // namespace orvane_bn254::compression::target_arch
