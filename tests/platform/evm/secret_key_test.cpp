#include "platform/evm/secret_key.hpp"

#include <gtest/gtest.h>

#include "tests/platform/evm/vectors.hpp"

namespace tolvik::evm {
namespace {

TEST(SecretKey, derives_public_key_and_address_of_the_vectors) {
  const auto valid = testing::vector_file("keeper_keys.json").at("valid").as_array();
  ASSERT_FALSE(valid.empty());
  for (const auto& v : valid) {
    const std::string secret(v.at("secret_key").as_string());
    const auto key = SecretKey::from_hex(secret);
    ASSERT_TRUE(key.has_value()) << secret;
    const PublicKey public_key = key->public_key();
    EXPECT_EQ(hex(public_key), v.at("public_key_uncompressed").as_string());
    EXPECT_EQ(hex(key->address()), v.at("address").as_string());
    EXPECT_EQ(address_of(public_key), key->address());
  }
}

TEST(SecretKey, rejects_the_invalid_vectors_without_quoting_them) {
  const auto invalid = testing::vector_file("keeper_keys.json").at("invalid").as_array();
  ASSERT_FALSE(invalid.empty());
  for (const auto& v : invalid) {
    const std::string secret(v.at("secret_key").as_string());
    const auto key = SecretKey::from_hex(secret);
    ASSERT_FALSE(key.has_value()) << v.at("why").as_string();
    const std::string text = display(key.error());
    if (!secret.empty()) {
      EXPECT_EQ(text.find(secret), std::string::npos);
    }
  }
}

TEST(SecretKey, classifies_malformed_keys) {
  const std::string one(63, '0');
  struct Case {
    std::string text;
    SecretKeyError error;
    const char* why;
  };
  const Case cases[] = {
      {"0x" + std::string(61, '0') + "1", SecretKeyError::NotHex, "prefix within 64 characters"},
      {"0x" + one + "1", SecretKeyError::Length, "prefix before 64 digits"},
      {std::string(" ").append(one, 1).append("1"), SecretKeyError::NotHex, "leading blank"},
      {one + "1 ", SecretKeyError::Length, "trailing blank"},
      {one + "g", SecretKeyError::NotHex, "letter past f in the last digit"},
      {std::string(64, '0'), SecretKeyError::OutOfRange, "zero"},
      {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFEBAAEDCE6AF48A03BBFD25E8CD0364141",
       SecretKeyError::OutOfRange, "group order in upper case"},
  };
  for (const auto& c : cases) {
    const auto key = SecretKey::from_hex(c.text);
    ASSERT_FALSE(key.has_value()) << c.why;
    EXPECT_EQ(key.error(), c.error) << c.why;
  }
}

TEST(SecretKey, accepts_either_case_alike) {
  const auto lower =
      SecretKey::from_hex("c0ffee254729296a45a3885639ac7e10f9d54979c0ffee254729296a45a3885f");
  const auto mixed =
      SecretKey::from_hex("C0ffEE254729296a45A3885639aC7E10F9d54979c0fFEE254729296A45a3885F");
  ASSERT_TRUE(lower && mixed);
  EXPECT_EQ(address_text(lower->address()), "0x8264395a1afa1d41df74d0492b5b55eedc39691e");
  EXPECT_EQ(mixed->address(), lower->address());
}

}  // namespace
}  // namespace tolvik::evm
