// Every vector of the point codecs and of the G1 addition, byte for byte.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "curves/bn254/src/addition.hpp"
#include "curves/bn254/src/compression.hpp"
#include "tests/curves/bn254/vectors.hpp"

namespace {

using namespace orvane_bn254::compression::target_arch;
using bn254_test::from_hex;
using bn254_test::load_cases;
using bn254_test::str;
using bn254_test::to_hex;

// Checks a codec result against {"ok": hex} or {"error_kind": n}.
template <class Result>
void expect_codec(const boost::json::object& c, const Result& got) {
  // Text streamed after each assertion is evaluated only on failure. So the value is dereferenced
  // only when it exists, and the error only when it does not.
  const auto& expect = c.at("expect").as_object();
  const std::string id = str(c, "id") + " (" + str(c, "note") + ")";
  if (const auto* ok = expect.if_contains("ok")) {
    ASSERT_TRUE(got.has_value()) << id << ": kind " << static_cast<int>(got.error());
    EXPECT_EQ(to_hex(*got), ok->as_string()) << id;
  } else {
    ASSERT_FALSE(got.has_value()) << id << ": gave " << to_hex(*got);
    EXPECT_EQ(static_cast<int>(got.error()), expect.at("error_kind").as_int64()) << id;
  }
}

// Pairs a vector file with the operation whose cases are taken from it. PrintTo makes gtest show
// "file: op" for a failing parameter.
struct CodecFile {
  const char* file;
  const char* op;
  friend void PrintTo(const CodecFile& f, std::ostream* os) { *os << f.file << ": " << f.op; }
};

class CodecVectors : public testing::TestWithParam<CodecFile> {};

TEST_P(CodecVectors, MatchByteForByte) {
  const auto [file, op] = GetParam();
  for (const auto& c : load_cases(file, op)) {
    const auto input = from_hex(str(c, "input"));
    // Dispatches on the operation name and passes the input as bytes of whatever length the case
    // holds. An op that matches none of the four names runs no check.
    const std::string_view name = op;
    if (name == "alt_bn128_g1_decompress") expect_codec(c, alt_bn128_g1_decompress(input));
    if (name == "alt_bn128_g1_compress") expect_codec(c, alt_bn128_g1_compress(input));
    if (name == "alt_bn128_g2_decompress") expect_codec(c, alt_bn128_g2_decompress(input));
    if (name == "alt_bn128_g2_compress") expect_codec(c, alt_bn128_g2_compress(input));
  }
}

// Each instance is named after its operation, for example
// Bn254/CodecVectors.MatchByteForByte/alt_bn128_g1_decompress.
INSTANTIATE_TEST_SUITE_P(Bn254, CodecVectors,
                         testing::Values(CodecFile{"g1_codec.json", "alt_bn128_g1_decompress"},
                                         CodecFile{"g1_codec.json", "alt_bn128_g1_compress"},
                                         CodecFile{"g2_codec.json", "alt_bn128_g2_decompress"},
                                         CodecFile{"g2_codec.json", "alt_bn128_g2_compress"}),
                         [](const auto& param_info) { return std::string(param_info.param.op); });

TEST(AdditionVectors, MatchByteForByte) {
  using orvane_bn254::target_arch::alt_bn128_addition;
  for (const auto& c : load_cases("g1_add.json", "alt_bn128_addition")) {
    const std::string id = str(c, "id") + " (" + str(c, "note") + ")";
    const auto got = alt_bn128_addition(from_hex(str(c, "input")));
    const auto& expect = c.at("expect").as_object();
    if (const auto* ok = expect.if_contains("ok")) {
      ASSERT_TRUE(got.has_value()) << id;
      EXPECT_EQ(to_hex(*got), ok->as_string()) << id;
    } else {
      // Error cases record only an error name, so the only checks are that name and the absence of
      // a value.
      EXPECT_EQ(expect.at("error").as_string(), "Bn254AdditionError") << id;
      EXPECT_FALSE(got.has_value()) << id;
    }
  }
}

// Each test of the vector set picks its cases by operation; an operation that
// no test picks would go untested.
TEST(VectorSet, EveryOperationIsExercisedBySomeTest) {
  // Must contain every op string that appears in the vector files. A vector for a new operation
  // needs both a test that loads it and an entry here.
  const std::set<std::string> exercised = {
      "alt_bn128_g1_decompress",
      "alt_bn128_g1_compress",
      "alt_bn128_g2_decompress",
      "alt_bn128_g2_compress",
      "alt_bn128_addition",
      "G1Point::try_from(G1CompressedPoint)",  // tests/alt-bn128-bls
      "G1CompressedPoint::try_from(G1Point)",  // tests/alt-bn128-bls
      "G2Point::try_from(G2CompressedPoint)",  // tests/alt-bn128-bls
      "G2CompressedPoint::try_from(G2Point)",  // tests/alt-bn128-bls
      "G2Point::checked_add",                  // tests/alt-bn128-bls
      "BlsPubkeyExt::aggregate",               // tests/bls/sdk
      "BlsSignatureExt::aggregate",            // tests/bls/sdk
      "BlsSignature::try_from(bytes)",         // tests/bls/sdk
      "BlsPubkey display",                     // tests/bls/sdk
  };
  // Reads each vector file whole and checks every case, whatever its op.
  for (const char* file :
       {"g1_codec.json", "g2_codec.json", "g1_add.json", "g2_add.json", "aggregate.json"}) {
    const auto doc = bn254_test::load_file(file);
    for (const auto& c : doc.at("cases").as_array()) {
      EXPECT_TRUE(exercised.contains(std::string(c.at("op").as_string())))
          << file << ": " << c.at("id").as_string();
    }
  }
}

}  // namespace
