// The duration debug form: the largest of s, ms, µs and ns whose whole part is
// not zero, the whole part, then '.' and up to nine decimal digits of the rest
// with trailing zeros dropped, then the unit: 2s, 2.5s, 840.213ms, 75µs, 0ns.
#pragma once

#include <chrono>
#include <string>

namespace tolvik {

[[nodiscard]] std::string format_duration(std::chrono::nanoseconds d);

}  // namespace tolvik
