// The point-type conversions and the G2 addition against the vector set, byte for byte.
#include <gtest/gtest.h>

#include "alt-bn128-bls/src/g1_point.hpp"
#include "alt-bn128-bls/src/g2_point.hpp"
#include "tests/curves/bn254/vectors.hpp"

namespace {

using namespace orvane_alt_bn128_bls;
using bn254_test::array_from_hex;
using bn254_test::load_cases;
using bn254_test::str;
using bn254_test::to_hex;

// Compares a conversion result with the case's "expect" object. An "ok" hex string means the
// result must hold exactly those bytes. Otherwise the error's numeric kind must equal
// "error_kind". Text streamed after an assertion is evaluated only when that assertion fails, so
// got.error() is read only when there is no value.
template <class Result>
void expect_conversion(const boost::json::object& c, const Result& got) {
  const auto& expect = c.at("expect").as_object();
  const std::string id = str(c, "id") + " (" + str(c, "note") + ")";
  if (const auto* ok = expect.if_contains("ok")) {
    ASSERT_TRUE(got.has_value()) << id << ": kind " << static_cast<int>(got.error());
    EXPECT_EQ(to_hex(got->bytes), ok->as_string()) << id;
  } else {
    ASSERT_FALSE(got.has_value()) << id;
    EXPECT_EQ(static_cast<int>(got.error()), expect.at("error_kind").as_int64()) << id;
  }
}

TEST(PointConversions, ReplaceTheCodecKindByTheirOwn) {
  // Each loop takes the cases of one operation from a shared vector file. It parses the input hex
  // to the fixed width of the source type: 32 or 64 bytes compressed, 64 or 128 bytes
  // uncompressed.
  for (const auto& c : load_cases("g1_codec.json", "G1Point::try_from(G1CompressedPoint)")) {
    expect_conversion(c, G1Point::try_from(G1CompressedPoint{array_from_hex<32>(str(c, "input"))}));
  }
  for (const auto& c : load_cases("g1_codec.json", "G1CompressedPoint::try_from(G1Point)")) {
    expect_conversion(c, G1CompressedPoint::try_from(G1Point{array_from_hex<64>(str(c, "input"))}));
  }
  for (const auto& c : load_cases("g2_codec.json", "G2Point::try_from(G2CompressedPoint)")) {
    expect_conversion(c, G2Point::try_from(G2CompressedPoint{array_from_hex<64>(str(c, "input"))}));
  }
  for (const auto& c : load_cases("g2_codec.json", "G2CompressedPoint::try_from(G2Point)")) {
    expect_conversion(c,
                      G2CompressedPoint::try_from(G2Point{array_from_hex<128>(str(c, "input"))}));
  }
}

// A case expecting "some" must give exactly those 128 bytes. Every other case must give no sum.
TEST(G2Addition, MatchesTheVectorsByteForByte) {
  for (const auto& c : load_cases("g2_add.json", "G2Point::checked_add")) {
    const std::string id = str(c, "id") + " (" + str(c, "note") + ")";
    const auto got = G2Point::checked_add(G2Point{array_from_hex<128>(str(c, "a"))},
                                          G2Point{array_from_hex<128>(str(c, "b"))});
    const auto& expect = c.at("expect").as_object();
    if (const auto* some = expect.if_contains("some")) {
      ASSERT_TRUE(got.has_value()) << id;
      EXPECT_EQ(to_hex(got->bytes), some->as_string()) << id;
    } else {
      // The streamed sum is built only when this expectation fails, that is, only when a sum came
      // back.
      EXPECT_FALSE(got.has_value()) << id << ": gave " << to_hex(got->bytes);
    }
  }
}

}  // namespace
