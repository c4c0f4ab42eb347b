// G1 points as plain byte values: 64-byte x || y and 32-byte compressed x with flags.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>

#include "curves/bn254/src/errors.hpp"

namespace orvane_alt_bn128_bls {

using orvane_bn254::Bn254CodecError;

struct G1CompressedPoint;

// x || y, 32 bytes big-endian each; 64 zero bytes are the identity.
struct G1Point {
  std::array<std::uint8_t, 64> bytes{};

  // Decompresses `c`. Error: G1PointDecompressionFailed, whatever the codec reported.
  [[nodiscard]] static std::expected<G1Point, Bn254CodecError> try_from(
      const G1CompressedPoint& c) noexcept;

  // a + b through the 64-byte addition; nothing when either does not read as
  // a point on the curve.
  [[nodiscard]] static std::optional<G1Point> checked_add(const G1Point& a, const G1Point& b);

  friend bool operator==(const G1Point&, const G1Point&) = default;
};

// a + b. Stops the process with "G1Point addition failed" (exit status 101)
// when checked_add gives nothing, which points taken from decompression or
// addition never cause.
[[nodiscard]] G1Point operator+(const G1Point& a, const G1Point& b);

// x, 32 bytes big-endian, flags in the top of byte 0: 0x80 larger root,
// 0x40 identity. 32 zero bytes are the identity too.
struct G1CompressedPoint {
  std::array<std::uint8_t, 32> bytes{};

  // Compresses `p` without testing the curve. Error: G1PointCompressionFailed,
  // whatever the codec reported.
  [[nodiscard]] static std::expected<G1CompressedPoint, Bn254CodecError> try_from(
      const G1Point& p) noexcept;

  friend bool operator==(const G1CompressedPoint&, const G1CompressedPoint&) = default;
};

}  // namespace orvane_alt_bn128_bls
