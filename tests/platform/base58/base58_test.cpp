/*
 * Tests base58: encode turns bytes into text, and decode gives bytes back or a DecodeError naming
 * the first bad character and its byte offset. decode_exact<N> fills exactly N bytes or reports a
 * LengthError or a DecodeError. max_text_length(n) gives the longest text that n bytes encode to.
 * Checks combine known vectors, seeded random round trips, error tables with exact messages, and a
 * differential comparison of decode_exact with decode.
 */
#include "platform/base58/base58.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using tolvik::base58::decode;
using tolvik::base58::decode_exact;
using tolvik::base58::DecodeError;
using tolvik::base58::encode;
using tolvik::base58::ExactDecodeError;
using tolvik::base58::LengthError;
using tolvik::base58::max_text_length;

// Reads two hex digits per byte; an odd last digit is ignored, and an empty text gives no bytes.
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
  // Fixed seed for repeatable runs; lengths run from 0 to 79, and up to three leading bytes are
  // zeroed, capped by the length.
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
  // Only the first bad byte is reported: in "11Il" the 'I' at offset 2 comes before the 'l' at 3.
  // A multibyte character gives NonAsciiCharacter with its lead byte.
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

TEST(Base58, TheLongestTextOfNBytesIsTheEncodingOfNBytesFF) {
  for (std::size_t n = 0; n <= 100; ++n) {
    // n bytes of 0xff are the largest number n bytes can hold; the bound must equal their encoded
    // length for every n up to 100.
    EXPECT_EQ(max_text_length(n), encode(std::vector<std::uint8_t>(n, 0xff)).size()) << n;
  }
}

TEST(Base58, DecodesToExactlyNBytesOrSaysWhyNot) {
  // max32 is 44 characters and max64 is 88, as the length errors below show.
  const std::string max32 = encode(std::vector<std::uint8_t>(32, 0xff));
  const std::string max64 = encode(std::vector<std::uint8_t>(64, 0xff));
  struct Row {
    const char* what;
    std::string text;
    std::optional<ExactDecodeError> error;  // none: decodes to 32 bytes
    const char* message;
  };
  // LengthError holds the wanted byte count, the decoded count if decoding ran, and the text
  // length, so "2g" gives {32, 1, 2}. 44 'z' characters fit the bound yet decode to 33 bytes, and
  // 33 '1's are 33 zero bytes.
  const Row rows[] = {
      {"the longest text of 32 bytes", max32, std::nullopt, nullptr},
      {"32 zero bytes", std::string(32, '1'), std::nullopt, nullptr},
      {"too short", "2g", LengthError{32, 1, 2}, "expected 32 bytes, got 1"},
      {"44 characters of 33 bytes", std::string(44, 'z'), LengthError{32, 33, 44},
       "expected 32 bytes, got 33"},
      {"33 zero bytes", std::string(33, '1'), LengthError{32, 33, 33}, "expected 32 bytes, got 33"},
      // Too long for 32 bytes: refused by its length, without being decoded.
      {"one character more than the longest", max32 + "1", LengthError{32, std::nullopt, 45},
       "expected 32 bytes, got more than 32 (a text of 45 characters)"},
      {"a million characters", std::string(1'000'000, '2'),
       LengthError{32, std::nullopt, 1'000'000},
       "expected 32 bytes, got more than 32 (a text of 1000000 characters)"},
      // A character outside the alphabet is reported wherever it stands, as `decode` does.
      {"bad character within the bound", "abcO",
       DecodeError{DecodeError::Kind::InvalidCharacter, 'O', 3},
       "provided string contained invalid character 'O' at byte 3"},
      {"bad character after a million", std::string(1'000'000, '2') + "0",
       DecodeError{DecodeError::Kind::InvalidCharacter, '0', 1'000'000},
       "provided string contained invalid character '0' at byte 1000000"},
      {"non-ASCII after the bound", max32 + "\xc3\xa9",
       DecodeError{DecodeError::Kind::NonAsciiCharacter, '\xc3', 44},
       "provided string contained non-ascii character starting at byte 44"},
  };
  for (const auto& row : rows) {
    const auto r = decode_exact<32>(row.text);
    if (!row.error) {
      ASSERT_TRUE(r.has_value()) << row.what;
      // On success the bytes are checked by encoding them back to the row's text.
      EXPECT_EQ(encode(*r), row.text) << row.what;
      continue;
    }
    ASSERT_FALSE(r.has_value()) << row.what;
    EXPECT_EQ(r.error(), *row.error) << row.what;
    EXPECT_EQ(tolvik::base58::message(r.error()), row.message) << row.what;
  }
  EXPECT_TRUE(decode_exact<64>(max64).has_value());
  // The same bound at 64 bytes: 88 characters decode, while 89 are refused by length with no byte
  // count.
  EXPECT_EQ(decode_exact<64>(max64 + "1").error(),
            ExactDecodeError(LengthError{64, std::nullopt, 89}));
}

// Differential: around the bound, decode_exact gives what `decode` and a length
// check give, and every text it refuses by length alone decodes to more bytes.
TEST(Base58, DecodeExactAgreesWithAFullDecode) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 2000; ++i) {
    // A quarter of the texts start with up to five '1's, which become leading zero bytes; total
    // lengths of 38 to 49 straddle the 44-character bound.
    const std::size_t ones = rng() % 4 == 0 ? rng() % 6 : 0;
    std::string text(ones, '1');
    for (std::size_t n = 38 + rng() % 12; text.size() < n;) {
      text += tolvik::base58::kAlphabet[rng() % tolvik::base58::kAlphabet.size()];
    }
    const auto full = decode(text);
    // Every character comes from the alphabet, so the full decode cannot fail.
    ASSERT_TRUE(full.has_value());
    const auto exact = decode_exact<32>(text);
    if (full->size() == 32) {
      ASSERT_TRUE(exact.has_value()) << text;
      EXPECT_TRUE(std::equal(exact->begin(), exact->end(), full->begin())) << text;
      continue;
    }
    ASSERT_FALSE(exact.has_value()) << text;
    // Any refusal here must be a LengthError; std::get throws otherwise, failing the test.
    const auto& length = std::get<LengthError>(exact.error());
    // With a count, the text was decoded and the count must match decode. Without one, it was
    // refused by length and must both exceed 44 characters and decode to more than 32 bytes.
    if (length.got) {
      EXPECT_EQ(*length.got, full->size()) << text;
    } else {
      EXPECT_GT(text.size(), 44u) << text;
      EXPECT_GT(full->size(), 32u) << text;
    }
  }
}

}  // namespace
