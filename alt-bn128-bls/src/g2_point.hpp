// G2 points as plain byte values: 128-byte x.c1 || x.c0 || y.c1 || y.c0 and
// 64-byte compressed x.c1 || x.c0 with flags.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>

#include "curves/bn254/src/curve.hpp"
#include "curves/bn254/src/errors.hpp"

namespace orvane_alt_bn128_bls {

using orvane_bn254::Bn254CodecError;

struct G2CompressedPoint;

// x.c1 || x.c0 || y.c1 || y.c0, 32 bytes big-endian each; 128 zero bytes are
// the identity.
struct G2Point {
  std::array<std::uint8_t, 128> bytes{};

  // Decompresses `c` (on the twist, not tested for G2). Error:
  // G2PointDecompressionFailed, whatever the codec reported.
  [[nodiscard]] static std::expected<G2Point, Bn254CodecError> try_from(
      const G2CompressedPoint& c) noexcept;

  // a + b, each operand taken as compressing it and decoding it again gives
  // it: the coordinates must be below p, the x must have a root (so the
  // all-zero identity fails, while the 0x40-flagged y word is the identity)
  // and the decoded point must lie in G2. Nothing when either operand fails.
  [[nodiscard]] static std::optional<G2Point> checked_add(const G2Point& a,
                                                          const G2Point& b) noexcept;

  friend bool operator==(const G2Point&, const G2Point&) = default;
};

// x.c1 || x.c0, 32 bytes big-endian each, flags in the top of byte 0: 0x80
// larger root, 0x40 identity. 64 zero bytes are the identity too.
struct G2CompressedPoint {
  std::array<std::uint8_t, 64> bytes{};

  // Compresses `p` without testing the curve. Error: G2PointCompressionFailed,
  // whatever the codec reported.
  [[nodiscard]] static std::expected<G2CompressedPoint, Bn254CodecError> try_from(
      const G2Point& p) noexcept;

  friend bool operator==(const G2CompressedPoint&, const G2CompressedPoint&) = default;
};

// The operand of checked_add as the addition sees it: the point obtained by
// compressing `p` and decoding the result without the all-zero shortcut,
// provided it lies in G2. Nothing otherwise.
[[nodiscard]] std::optional<orvane_bn254::arith::G2Affine> g2_addition_operand(
    const G2Point& p) noexcept;

}  // namespace orvane_alt_bn128_bls
