// Any bytes: compression gives its error kinds or 64 bytes whose flags are
// never both set; a compressed point on the twist decompresses to its input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "curves/bn254/src/compression.hpp"
#include "curves/bn254/src/encoding.hpp"
#include "fuzz/bn254/check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane_bn254::compression::target_arch;
  const std::span<const std::uint8_t> in(data, size);
  const auto c = alt_bn128_g2_compress(in);
  if (!c) {
    FUZZ_CHECK(c.error() == orvane_bn254::Bn254CodecError::InvalidInputSize ||
               c.error() == orvane_bn254::Bn254CodecError::G2CompressionFailed);
    return 0;
  }
  FUZZ_CHECK(((*c)[0] & 0xc0) != 0xc0);
  const auto read = orvane_bn254::encoding::read_g2_coordinates(in.first<128>());
  FUZZ_CHECK(read.has_value() || orvane_bn254::encoding::all_zero(in));
  if (read && !read->infinity && read->is_on_curve() && (in[64] & 0x80) == 0) {
    const auto d = alt_bn128_g2_decompress(*c);
    FUZZ_CHECK(d.has_value());
    FUZZ_CHECK(std::equal(d->begin(), d->end(), in.begin()));
  }
  return 0;
}
