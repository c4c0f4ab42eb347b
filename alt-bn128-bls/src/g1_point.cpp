/*
 * Converts G1 points between the 64-byte form and the 32-byte compressed form, and adds them. The
 * curve work is done by the BN254 compression and addition routines, and any codec failure becomes
 * a single error code or an empty result.
 */
#include "alt-bn128-bls/src/g1_point.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "curves/bn254/src/addition.hpp"
#include "curves/bn254/src/compression.hpp"

namespace orvane_alt_bn128_bls {

std::expected<G1Point, Bn254CodecError> G1Point::try_from(const G1CompressedPoint& c) noexcept {
  const auto d = orvane_bn254::compression::target_arch::alt_bn128_g1_decompress(c.bytes);
  if (!d) return std::unexpected(Bn254CodecError::G1PointDecompressionFailed);
  return G1Point{*d};
}

std::optional<G1Point> G1Point::checked_add(const G1Point& a, const G1Point& b) {
  // The addition input is a's 64 bytes at offsets 0 to 63 followed by b's 64 bytes at offsets 64
  // to 127.
  std::array<std::uint8_t, 128> input{};
  std::copy(a.bytes.begin(), a.bytes.end(), input.begin());
  std::copy(b.bytes.begin(), b.bytes.end(), input.begin() + 64);
  const auto sum = orvane_bn254::target_arch::alt_bn128_addition(input);
  // A result counts only when the addition succeeds and returns exactly 64 bytes; anything else
  // gives nothing.
  if (!sum || sum->size() != 64) return std::nullopt;
  G1Point out;
  std::copy(sum->begin(), sum->end(), out.bytes.begin());
  return out;
}

G1Point operator+(const G1Point& a, const G1Point& b) {
  if (auto sum = G1Point::checked_add(a, b)) return *sum;
  std::fputs("G1Point addition failed\n", stderr);
  // std::_Exit runs neither destructors nor exit handlers, so the message is flushed explicitly
  // before the process ends.
  std::fflush(stderr);
  std::_Exit(101);
}

std::expected<G1CompressedPoint, Bn254CodecError> G1CompressedPoint::try_from(
    const G1Point& p) noexcept {
  const auto c = orvane_bn254::compression::target_arch::alt_bn128_g1_compress(p.bytes);
  if (!c) return std::unexpected(Bn254CodecError::G1PointCompressionFailed);
  return G1CompressedPoint{*c};
}

}  // namespace orvane_alt_bn128_bls
