// The EIP-196 addition of two G1 points on their 64-byte form, and the
// word-reversed `PodG1` form it passes through.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "curves/bn254/src/curve.hpp"
#include "curves/bn254/src/errors.hpp"

namespace orvane_bn254 {

// A G1 point as x then y, each 32 bytes little-endian (the G1Point form with
// each word reversed). 64 zero bytes are the identity.
struct PodG1 {
  std::array<std::uint8_t, 64> bytes{};
};

// Reads a PodG1: 64 zero bytes are the identity; anything else is read by the
// uncompressed read rule (words below p, flags in the top of y: both set
// fails, infinity gives the identity, larger-root ignored) and must then lie
// on the curve. Nothing on failure.
[[nodiscard]] std::optional<arith::G1Affine> read_pod_g1(const PodG1& pod) noexcept;

namespace target_arch {

// Reverses each consecutive 32-byte chunk of `bytes` (a shorter last chunk as
// a whole) and gives the result, of the same length.
[[nodiscard]] std::vector<std::uint8_t> convert_endianness_64(std::span<const std::uint8_t> bytes);

// Adds the two G1 points of `input` (bytes 0-63 and 64-127, each x || y
// big-endian) and gives the 64-byte sum, the identity as zero bytes. A shorter
// input is padded with zero bytes to 128; a longer one is rejected. Each half
// must read as a point on the curve (see read_pod_g1). Error: InvalidInput.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, Bn254AdditionError> alt_bn128_addition(
    std::span<const std::uint8_t> input);

}  // namespace target_arch
}  // namespace orvane_bn254
