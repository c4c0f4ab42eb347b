#include "platform/base58/base58.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using tolvik::base58::decode;
using tolvik::base58::DecodeError;
using tolvik::base58::encode;

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

struct Known {
  const char* hex;
  const char* text;
};

// Bitcoin Core's base58 encode/decode vectors.
constexpr Known kKnown[] = {
    {"", ""},
    {"61", "2g"},
    {"626262", "a3gV"},
    {"636363", "aPEr"},
    {"73696d706c792061206c6f6e6720737472696e67", "2cFupjhnEsSn59qHXstmK2ffpLv2"},
    {"00eb15231dfceb60925886b67d065299925915aeb172c06647", "1NS17iag9jJgTHD1VXjvLCEnZuQ3rJDE9L"},
    {"516b6fcd0f", "ABnLTmg"},
    {"bf4f89001e670274dd", "3SEo3LWLoPntC"},
    {"572e4794", "3EFU7m"},
    {"ecac89cad93923c02321", "EJDM8drfXA6uyA"},
    {"10c8511e", "Rt5zm"},
    {"00000000000000000000", "1111111111"},
    // Leading zero bytes are kept one '1' each, also before a non-zero tail.
    {"0000ff", "115Q"},
};

TEST(Base58, EncodesAndDecodesKnownVectors) {
  for (const auto& k : kKnown) {
    const auto bytes = from_hex(k.hex);
    EXPECT_EQ(encode(bytes), k.text) << k.hex;
    const auto back = decode(k.text);
    ASSERT_TRUE(back.has_value()) << k.text;
    EXPECT_EQ(*back, bytes) << k.text;
  }
}

TEST(Base58, RoundTripsRandomBytesWithLeadingZeros) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 300; ++i) {
    std::vector<std::uint8_t> bytes(rng() % 80);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    for (std::size_t z = 0, n = rng() % 4; z < n && z < bytes.size(); ++z) bytes[z] = 0;
    const auto back = decode(encode(bytes));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
  }
}

TEST(Base58, RejectsTheFirstCharacterOutsideTheAlphabet) {
  struct Case {
    std::string text;
    DecodeError error;
    const char* message;
  };
  const Case cases[] = {
      {"0",
       {DecodeError::Kind::InvalidCharacter, '0', 0},
       "provided string contained invalid character '0' at byte 0"},
      {"abcO",
       {DecodeError::Kind::InvalidCharacter, 'O', 3},
       "provided string contained invalid character 'O' at byte 3"},
      {"11Il",
       {DecodeError::Kind::InvalidCharacter, 'I', 2},
       "provided string contained invalid character 'I' at byte 2"},
      {"2g l",
       {DecodeError::Kind::InvalidCharacter, ' ', 2},
       "provided string contained invalid character ' ' at byte 2"},
      {"2g+",
       {DecodeError::Kind::InvalidCharacter, '+', 2},
       "provided string contained invalid character '+' at byte 2"},
      // The character shows as a debug text: a control character never stands raw.
      {"2g\x1b[2J",
       {DecodeError::Kind::InvalidCharacter, '\x1b', 2},
       "provided string contained invalid character '\\u{1b}' at byte 2"},
      {"2\n",
       {DecodeError::Kind::InvalidCharacter, '\n', 1},
       "provided string contained invalid character '\\n' at byte 1"},
      {"2'",
       {DecodeError::Kind::InvalidCharacter, '\'', 1},
       "provided string contained invalid character '\\'' at byte 1"},
      {"2g\xc3\xa9",
       {DecodeError::Kind::NonAsciiCharacter, '\xc3', 2},
       "provided string contained non-ascii character starting at byte 2"},
  };
  for (const auto& c : cases) {
    const auto r = decode(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
    EXPECT_EQ(r.error().message(), c.message);
  }
}

}  // namespace
