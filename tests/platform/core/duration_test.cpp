#include "platform/core/duration.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(Duration, PrintsLargestUnitWithTrimmedFraction) {
  const struct {
    std::chrono::nanoseconds d;
    const char* text;
  } cases[] = {
      {0ns, "0ns"},
      {1ns, "1ns"},
      {999ns, "999ns"},
      {75us, "75µs"},
      {1001ns, "1.001µs"},
      {840213us, "840.213ms"},
      {2s, "2s"},
      {2500ms, "2.5s"},
      {10s + 1ns, "10.000000001s"},
      {500ms, "500ms"},
      {3723s, "3723s"},
  };
  for (const auto& c : cases) EXPECT_EQ(tolvik::format_duration(c.d), c.text) << c.d.count();
}
