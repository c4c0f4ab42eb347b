// Two 128-byte operands: the G2 addition agrees with its literal flow.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "alt-bn128-bls/src/g2_point.hpp"
#include "fuzz/bn254/check.hpp"
#include "tests/alt-bn128-bls/literal_flow.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane_alt_bn128_bls::G2Point;
  // Only exactly 256 bytes are used; inputs of any other size are ignored.
  if (size != 256) return 0;
  G2Point a;
  G2Point b;
  // The raw bytes become the operands without validation, so invalid encodings reach both
  // implementations.
  std::copy(data, data + 128, a.bytes.begin());
  std::copy(data + 128, data + 256, b.bytes.begin());
  const auto fast = G2Point::checked_add(a, b);
  const auto literal = bn254_test::literal_checked_add(a, b);
  FUZZ_CHECK(fast.has_value() == literal.has_value());
  // When both fail, only the failure itself must agree, not its reason.
  FUZZ_CHECK(!fast || *fast == *literal);
  return 0;
}
