/*
 * Converts between the compressed and uncompressed byte forms of G1 and G2 points. Each function
 * checks the exact input length first, then delegates reading and writing to the encoding helpers.
 * Decompression derives y from x, while compression reads the coordinates and keeps x plus flags.
 * Compression takes the all-zero identity as a shortcut that returns zero bytes without reading
 * any coordinates.
 */
#include "curves/bn254/src/compression.hpp"

#include "curves/bn254/src/encoding.hpp"

namespace orvane_bn254::compression::target_arch {

std::expected<std::array<std::uint8_t, 64>, Bn254CodecError> alt_bn128_g1_decompress(
    std::span<const std::uint8_t> input) noexcept {
  // The length check comes first because first<32>() needs at least 32 bytes in the span.
  if (input.size() != 32) return std::unexpected(Bn254CodecError::InvalidInputSize);
  const auto p = encoding::decompress_g1(input.first<32>());
  if (!p) return std::unexpected(Bn254CodecError::G1DecompressionFailed);
  std::array<std::uint8_t, 64> out{};
  encoding::write_g1(*p, out);
  return out;
}

std::expected<std::array<std::uint8_t, 32>, Bn254CodecError> alt_bn128_g1_compress(
    std::span<const std::uint8_t> input) noexcept {
  if (input.size() != 64) return std::unexpected(Bn254CodecError::InvalidInputSize);
  std::array<std::uint8_t, 32> out{};
  // All-zero input returns 32 zero bytes directly, because zero coordinates are not read as a
  // point here.
  if (encoding::all_zero(input)) return out;
  const auto p = encoding::read_g1_coordinates(input.first<64>());
  if (!p) return std::unexpected(Bn254CodecError::G1CompressionFailed);
  encoding::write_g1_compressed(*p, out);
  return out;
}

std::expected<std::array<std::uint8_t, 128>, Bn254CodecError> alt_bn128_g2_decompress(
    std::span<const std::uint8_t> input) noexcept {
  if (input.size() != 64) return std::unexpected(Bn254CodecError::InvalidInputSize);
  // The decoded point is on the twist but not tested for G2 membership, so the 128-byte output may
  // lie outside G2.
  const auto p = encoding::decompress_g2(input.first<64>());
  if (!p) return std::unexpected(Bn254CodecError::G2DecompressionFailed);
  std::array<std::uint8_t, 128> out{};
  encoding::write_g2(*p, out);
  return out;
}

std::expected<std::array<std::uint8_t, 64>, Bn254CodecError> alt_bn128_g2_compress(
    std::span<const std::uint8_t> input) noexcept {
  if (input.size() != 128) return std::unexpected(Bn254CodecError::InvalidInputSize);
  std::array<std::uint8_t, 64> out{};
  // As in G1 compression, 128 zero bytes map straight to 64 zero bytes.
  if (encoding::all_zero(input)) return out;
  const auto p = encoding::read_g2_coordinates(input.first<128>());
  if (!p) return std::unexpected(Bn254CodecError::G2CompressionFailed);
  encoding::write_g2_compressed(*p, out);
  return out;
}

}  // namespace orvane_bn254::compression::target_arch
