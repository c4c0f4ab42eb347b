// Errors of the point codecs and of the G1 addition. They carry no text.
#pragma once

#include <cstdint>

namespace orvane_bn254 {

// One-byte kinds; the values are part of the interface.
enum class Bn254CodecError : std::uint8_t {
  G1DecompressionFailed = 1,        // the 32 bytes are no valid compressed G1 point
  G2DecompressionFailed = 2,        // the 64 bytes are no valid compressed G2 point
  G1CompressionFailed = 3,          // the 64 bytes cannot be read as G1 coordinates
  G2CompressionFailed = 4,          // the 128 bytes cannot be read as G2 coordinates
  InvalidInputSize = 5,             // not exactly the length the function takes
  G1PointCompressionFailed = 8,     // G1CompressedPoint from a G1Point
  G1PointDecompressionFailed = 9,   // G1Point from a G1CompressedPoint
  G2PointCompressionFailed = 10,    // G2CompressedPoint from a G2Point
  G2PointDecompressionFailed = 11,  // G2Point from a G2CompressedPoint
};

// The error of alt_bn128_addition: invalid input.
enum class Bn254AdditionError : std::uint8_t { InvalidInput };

}  // namespace orvane_bn254
