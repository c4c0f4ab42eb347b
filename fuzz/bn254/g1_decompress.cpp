// Any bytes: decompression never fails other than by its error kinds, and a
// decompressed point without the infinity flag compresses back to its input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "curves/bn254/src/compression.hpp"
#include "fuzz/bn254/check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane_bn254::compression::target_arch;
  const std::span<const std::uint8_t> in(data, size);
  const auto d = alt_bn128_g1_decompress(in);
  if (!d) {
    FUZZ_CHECK(d.error() == orvane_bn254::Bn254CodecError::InvalidInputSize ||
               d.error() == orvane_bn254::Bn254CodecError::G1DecompressionFailed);
    return 0;
  }
  if ((in[0] & 0x40) == 0) {
    const auto back = alt_bn128_g1_compress(*d);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(std::equal(back->begin(), back->end(), in.begin()));
  }
  return 0;
}
