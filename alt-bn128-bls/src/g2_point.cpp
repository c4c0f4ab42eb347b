#include "alt-bn128-bls/src/g2_point.hpp"

#include "curves/bn254/src/compression.hpp"
#include "curves/bn254/src/encoding.hpp"
#include "curves/bn254/src/subgroup.hpp"

namespace orvane_alt_bn128_bls {

namespace codec = orvane_bn254::compression::target_arch;
namespace encoding = orvane_bn254::encoding;
using orvane_bn254::arith::G2;
using orvane_bn254::arith::G2Affine;

std::expected<G2Point, Bn254CodecError> G2Point::try_from(const G2CompressedPoint& c) noexcept {
  const auto d = codec::alt_bn128_g2_decompress(c.bytes);
  if (!d) return std::unexpected(Bn254CodecError::G2PointDecompressionFailed);
  return G2Point{*d};
}

std::expected<G2CompressedPoint, Bn254CodecError> G2CompressedPoint::try_from(
    const G2Point& p) noexcept {
  const auto c = codec::alt_bn128_g2_compress(p.bytes);
  if (!c) return std::unexpected(Bn254CodecError::G2PointCompressionFailed);
  return G2CompressedPoint{*c};
}

// Compressing keeps x and the order of y against -y; decoding recomputes y as
// the root of that order. For coordinates already on the twist that root is
// y itself, so the square root is only needed off the curve. All zero bytes
// read as (0, 0), which is off the curve, and x = 0 has no root: nothing.
std::optional<G2Affine> g2_addition_operand(const G2Point& p) noexcept {
  auto point = encoding::read_g2_coordinates(p.bytes);
  if (!point) return std::nullopt;
  if (!point->is_on_curve()) {
    point = encoding::g2_from_x(point->x, point->y.is_larger_than_negation());
    if (!point) return std::nullopt;
  }
  if (!orvane_bn254::arith::is_in_g2(*point)) return std::nullopt;
  return point;
}

// The sum is on the twist, so compressing it and decompressing the result
// gives its own affine coordinates back (the identity as zero bytes); that
// round trip is skipped.
std::optional<G2Point> G2Point::checked_add(const G2Point& a, const G2Point& b) noexcept {
  const auto pa = g2_addition_operand(a);
  if (!pa) return std::nullopt;
  const auto pb = g2_addition_operand(b);
  if (!pb) return std::nullopt;
  G2Point out;
  encoding::write_g2(G2::from_affine(*pa).add(*pb).to_affine(), out.bytes);
  return out;
}

}  // namespace orvane_alt_bn128_bls
