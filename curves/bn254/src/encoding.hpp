// The byte forms of points, between bytes and the curve arithmetic.
//
// Words are 32 bytes big-endian and must be below p. An Fq2 word pair is c1
// first, then c0. Compressed forms carry two flags in the top of byte 0:
// 0x80 = y is the larger root, 0x40 = the identity, both = invalid. In the
// uncompressed forms the same two flags sit in the top of the first y word
// (G1: y; G2: y.c1). Every reader returns nothing on malformed input; nothing
// partly filled survives.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "curves/bn254/src/curve.hpp"

namespace orvane_bn254::encoding {

inline constexpr std::uint8_t kLargerRootFlag = 0x80;
inline constexpr std::uint8_t kInfinityFlag = 0x40;
inline constexpr std::uint8_t kFlagMask = kLargerRootFlag | kInfinityFlag;

// True when every byte is zero.
[[nodiscard]] bool all_zero(std::span<const std::uint8_t> bytes) noexcept;

// The uncompressed read rule on the 64-byte x||y form: every word below p
// after the flag bits of the y word are cleared; both flags set fails; the
// infinity flag gives the identity (its coordinates still tested); the
// larger-root flag is ignored. No curve test: the coordinates come back as read.
[[nodiscard]] std::optional<arith::G1Affine> read_g1_coordinates(
    std::span<const std::uint8_t, 64> in) noexcept;
// The same rule on the 128-byte x.c1||x.c0||y.c1||y.c0 form, flags in y.c1.
[[nodiscard]] std::optional<arith::G2Affine> read_g2_coordinates(
    std::span<const std::uint8_t, 128> in) noexcept;

// Decoding of a compressed form without the all-zero shortcut: flags (both
// set fails), x below p, the infinity flag gives the identity, else y is the
// root of x^3 + b selected by the larger-root flag (no root fails). No
// subgroup test.
[[nodiscard]] std::optional<arith::G1Affine> decode_g1_compressed(
    std::span<const std::uint8_t, 32> in) noexcept;
[[nodiscard]] std::optional<arith::G2Affine> decode_g2_compressed(
    std::span<const std::uint8_t, 64> in) noexcept;

// Decompression: all zero bytes are the identity, anything else is decoded as above.
[[nodiscard]] std::optional<arith::G1Affine> decompress_g1(
    std::span<const std::uint8_t, 32> in) noexcept;
[[nodiscard]] std::optional<arith::G2Affine> decompress_g2(
    std::span<const std::uint8_t, 64> in) noexcept;

// The point at x whose y is the root of x^3 + b of the given order; nothing
// when x^3 + b is no square.
[[nodiscard]] std::optional<arith::G1Affine> g1_from_x(const arith::Fq& x, bool larger) noexcept;
[[nodiscard]] std::optional<arith::G2Affine> g2_from_x(const arith::Fq2& x, bool larger) noexcept;

// Uncompressed forms; the identity is all zero bytes.
void write_g1(const arith::G1Affine& p, std::span<std::uint8_t, 64> out) noexcept;
void write_g2(const arith::G2Affine& p, std::span<std::uint8_t, 128> out) noexcept;

// Compressed forms of the coordinates as they stand (on the curve or not):
// x with the larger-root flag when y is larger than -y; the identity as the
// infinity flag followed by zero bytes.
void write_g1_compressed(const arith::G1Affine& p, std::span<std::uint8_t, 32> out) noexcept;
void write_g2_compressed(const arith::G2Affine& p, std::span<std::uint8_t, 64> out) noexcept;

}  // namespace orvane_bn254::encoding
