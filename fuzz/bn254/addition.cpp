// Any bytes: the addition gives 64 bytes on the curve (or the all-zero
// identity) or its error, and it is commutative.
#include "curves/bn254/src/addition.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/bn254/check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvane_bn254::target_arch::alt_bn128_addition;
  using orvane_bn254::target_arch::convert_endianness_64;
  const std::span<const std::uint8_t> in(data, size);
  const auto sum = alt_bn128_addition(in);
  // Rejected inputs end the run without any further checks.
  if (!sum) return 0;
  FUZZ_CHECK(size <= 128);
  FUZZ_CHECK(sum->size() == 64);
  orvane_bn254::PodG1 pod;
  // The sum is converted before read_pod_g1 reads it from the pod, so the check sees the same
  // point the bytes describe.
  const auto le = convert_endianness_64(*sum);
  std::copy(le.begin(), le.end(), pod.bytes.begin());
  const auto point = orvane_bn254::read_pod_g1(pod);
  FUZZ_CHECK(point.has_value());

  // Short inputs are zero-padded first, so the swap moves a zero tail into the first operand. For
  // example, 70 bytes give a first operand of 6 input bytes followed by 58 zeros.
  std::array<std::uint8_t, 128> padded{};
  std::array<std::uint8_t, 128> swapped{};
  std::copy(in.begin(), in.end(), padded.begin());
  std::copy(padded.begin() + 64, padded.end(), swapped.begin());
  std::copy(padded.begin(), padded.begin() + 64, swapped.begin() + 64);
  const auto other = alt_bn128_addition(swapped);
  FUZZ_CHECK(other.has_value() && *other == *sum);
  return 0;
}
