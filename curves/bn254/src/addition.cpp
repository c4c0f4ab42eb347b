/*
 * Implements EIP-196 G1 addition over byte forms: each 64-byte big-endian half is turned into the
 * word-reversed PodG1 form, read back to an affine point with an on-curve check, and the two
 * points are added in Jacobian form. read_pod_g1 undoes the reversal that convert_endianness_64
 * applies, so the coordinates reach read_g1_coordinates big-endian again.
 */
#include "curves/bn254/src/addition.hpp"

#include <algorithm>

#include "curves/bn254/src/encoding.hpp"

namespace orvane_bn254 {

std::optional<arith::G1Affine> read_pod_g1(const PodG1& pod) noexcept {
  // The all-zero form is taken as the identity before any reading, since zero coordinates would
  // not be on the curve.
  if (encoding::all_zero(pod.bytes)) return arith::G1Affine::identity();
  std::array<std::uint8_t, 64> be{};
  // Reverses x (bytes 0-31) and y (bytes 32-63) separately, back to big-endian words.
  std::reverse_copy(pod.bytes.begin(), pod.bytes.begin() + 32, be.begin());
  std::reverse_copy(pod.bytes.begin() + 32, pod.bytes.end(), be.begin() + 32);
  const auto p = encoding::read_g1_coordinates(be);
  if (!p || !p->is_on_curve()) return std::nullopt;
  return p;
}

namespace target_arch {

std::vector<std::uint8_t> convert_endianness_64(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  // For a 40-byte input, bytes 0-31 are reversed as one chunk and bytes 32-39 as a shorter chunk.
  for (std::size_t at = 0; at < out.size(); at += 32) {
    const auto end = out.begin() + static_cast<std::ptrdiff_t>(std::min(at + 32, out.size()));
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(at), end);
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, Bn254AdditionError> alt_bn128_addition(
    std::span<const std::uint8_t> input) {
  // Inputs up to 128 bytes are zero-padded, so a 64-byte input makes the second point the identity
  // and the sum the first point.
  if (input.size() > 128) return std::unexpected(Bn254AdditionError::InvalidInput);
  std::array<std::uint8_t, 128> padded{};
  std::copy(input.begin(), input.end(), padded.begin());

  std::array<arith::G1Affine, 2> points{};
  for (std::size_t half = 0; half < 2; ++half) {
    PodG1 pod;
    // Each half is word-reversed into PodG1 form here and reversed back inside read_pod_g1.
    const auto reversed = convert_endianness_64(std::span(padded).subspan(64 * half, 64));
    std::copy(reversed.begin(), reversed.end(), pod.bytes.begin());
    const auto p = read_pod_g1(pod);
    if (!p) return std::unexpected(Bn254AdditionError::InvalidInput);
    points[half] = *p;
  }

  // The mixed addition handles equal, opposite and identity operands, so the sum of P and -P is
  // the identity, written as 64 zero bytes.
  const auto sum = arith::G1::from_affine(points[0]).add(points[1]).to_affine();
  std::vector<std::uint8_t> out(64);
  encoding::write_g1(sum, std::span<std::uint8_t, 64>(out.data(), 64));
  return out;
}

}  // namespace target_arch
}  // namespace orvane_bn254
