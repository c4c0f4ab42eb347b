#include "platform/evm/keccak.hpp"

#include <gtest/gtest.h>

#include "platform/evm/secret_key.hpp"
#include "tests/platform/evm/vectors.hpp"

namespace tolvik::evm {
namespace {

// Lengths 135, 136 and 137 straddle the 136-byte rate, where padding goes wrong.
TEST(Keccak256, matches_the_vector_set) {
  const auto cases = testing::vector_file("keccak256.json").at("cases").as_array();
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const std::string input(c.at("input_utf8").as_string());
    ASSERT_EQ(input.size(), c.at("input_utf8_length").to_number<std::size_t>());
    EXPECT_EQ(hex(keccak256(input)), c.at("keccak256").as_string()) << "length " << input.size();
  }
}

}  // namespace
}  // namespace tolvik::evm
