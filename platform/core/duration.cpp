/*
 * Renders a duration in the largest unit whose whole part is not zero, followed by the remainder
 * as decimals with trailing zeros trimmed, by walking a fixed unit table from seconds down.
 */
#include "platform/core/duration.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace tolvik {

std::string format_duration(std::chrono::nanoseconds d) {
  // A negative duration is clamped to zero, so the result never carries a sign.
  const auto ns = static_cast<std::uint64_t>(d.count() < 0 ? 0 : d.count());
  struct Unit {
    std::uint64_t size;
    int digits;
    const char* name;
  };
  static constexpr Unit units[] = {
      {1'000'000'000, 9, "s"}, {1'000'000, 6, "ms"}, {1'000, 3, "µs"}, {1, 0, "ns"}};
  for (const auto& u : units) {
    // Nanoseconds are never skipped, so 0 and anything under 1000 stop there.
    if (ns < u.size && u.size != 1) continue;
    std::string out = fmt::to_string(ns / u.size);
    if (const auto rest = ns % u.size; rest != 0) {
      // For example, 2'500'000'000 ns leaves a rest of 500000000, which is padded to nine digits
      // and trimmed to "5", giving "2.5s".
      std::string frac = fmt::format("{:0{}}", rest, u.digits);
      frac.erase(frac.find_last_not_of('0') + 1);
      out += '.';
      out += frac;
    }
    return out + u.name;
  }
  return "0ns";
}

}  // namespace tolvik
