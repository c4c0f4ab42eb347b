// The G1 addition of the point types: checked on every operand, fatal only through `+`.
#include <gtest/gtest.h>

#include "alt-bn128-bls/src/g1_point.hpp"

namespace {

using orvane_alt_bn128_bls::G1Point;

// Fills only the last byte of the two 32-byte words, x then y. The tests below use point(1, 2) as
// an on-curve operand and point(1, 3) as an off-curve one.
G1Point point(std::uint8_t x, std::uint8_t y) {
  G1Point p;
  p.bytes[31] = x;
  p.bytes[63] = y;
  return p;
}

// The identity works on either side and with itself, and checked_add agrees with + when doubling.
TEST(G1Addition, TreatsTheAllZeroPointAsTheIdentity) {
  const G1Point g = point(1, 2);
  EXPECT_EQ(G1Point::checked_add(g, G1Point{}), g);
  EXPECT_EQ(G1Point::checked_add(G1Point{}, G1Point{}), G1Point{});
  EXPECT_EQ(g + G1Point{}, g);
  EXPECT_EQ(G1Point::checked_add(g, g), g + g);
}

// An off-curve operand yields no value in either position.
TEST(G1Addition, GivesNothingForAnOperandOffTheCurve) {
  EXPECT_FALSE(G1Point::checked_add(point(1, 2), point(1, 3)).has_value());
  EXPECT_FALSE(G1Point::checked_add(point(1, 3), point(1, 2)).has_value());
}

// A failing + exits with code 101 and writes exactly that one line.
TEST(G1AdditionDeathTest, OperatorStopsTheProcessWhenTheSumFails) {
  EXPECT_EXIT((void)(point(1, 2) + point(1, 3)), testing::ExitedWithCode(101),
              "^G1Point addition failed\n$");
}

}  // namespace
