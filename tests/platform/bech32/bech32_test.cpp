/*
 * Tests bech32 texts. decode splits a text into its human-readable part and 5-bit data words, or
 * gives a DecodeError kind. words_to_bytes regroups the words into bytes and checks the padding,
 * and encode builds a text from a prefix and bytes. BIP-173's valid and invalid texts fix how
 * decode behaves, and round trips through all three functions tie them together.
 */
#include "platform/bech32/bech32.hpp"

#include <gtest/gtest.h>

namespace b32 = tolvik::bech32;

namespace {

// One rejected text: a label, the text and the error kind it must give.
struct Case {
  const char* what;
  std::string_view text;
  b32::DecodeError error;
};

}  // namespace

// BIP-173's own valid texts, including the longest and an upper-case one.
TEST(Bech32, AcceptsBip173ValidTexts) {
  // The upper-case text gives the lower-case hrp "a"; the 83-character hrp makes a 90-character
  // text.
  const std::pair<std::string_view, std::string_view> valid[] = {
      {"A12UEL5L", "a"},
      {"a12uel5l", "a"},
      {"an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1tt5tgs",
       "an83characterlonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio"},
      {"abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw", "abcdef"},
      {"split1checkupstagehandshakeupstreamerranterredcaperred2y9e3w", "split"},
      {"?1ezyfcl", "?"},
  };
  for (const auto& [text, hrp] : valid) {
    const auto d = b32::decode(text);
    ASSERT_TRUE(d.has_value()) << text;
    EXPECT_EQ(d->hrp, hrp);
  }
  // The data part is the 32 alphabet characters in value order, so the words are 0 to 31; the last
  // six characters are the checksum and are not among the words.
  const auto d = b32::decode("abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->words.size(), 32u);
  for (std::uint8_t i = 0; i < 32; ++i) EXPECT_EQ(d->words[i], i);
}

TEST(Bech32, RejectsMalformedTexts) {
  // Literals such as "\x20" "1nwldj5" are split so the hex escape cannot swallow the following hex
  // digit '1'.
  const Case cases[] = {
      {"hrp char below 33",
       "\x20"
       "1nwldj5",
       b32::DecodeError::InvalidCharacter},
      {"char 127",
       "\x7f"
       "1axkwrx",
       b32::DecodeError::InvalidCharacter},
      {"too long (91)",
       "an84characterslonghumanreadablepartthatcontainsthenumber1andtheexcludedcharactersbio1569pv"
       "x",
       b32::DecodeError::InvalidLength},
      {"no separator", "pzry9x0s0muk", b32::DecodeError::MissingSeparator},
      {"empty hrp", "1pzry9x0s0muk", b32::DecodeError::MissingSeparator},
      {"letter b in data", "x1b4n0q5v", b32::DecodeError::UnknownLetter},
      {"data too short", "li1dgmt3", b32::DecodeError::DataTooShort},
      {"char 255 in checksum", "de1lg7wt\xff", b32::DecodeError::InvalidCharacter},
      {"control char", "a12uel5l\x01x", b32::DecodeError::InvalidCharacter},
      {"mixed case", "A12uEL5L", b32::DecodeError::MixedCase},
      {"checksum from upper-case hrp", "A1G7SGD8", b32::DecodeError::InvalidChecksum},
      {"empty hrp, 10 chars", "10a06t8", b32::DecodeError::InvalidLength},
      {"bech32m checksum", "a1lqfn3a", b32::DecodeError::Bech32mChecksum},
  };
  for (const auto& c : cases) {
    const auto d = b32::decode(c.text);
    ASSERT_FALSE(d.has_value()) << c.what;
    EXPECT_EQ(d.error(), c.error) << c.what;
  }
}

TEST(Bech32, RegroupsWordsToBytesAndChecksPadding) {
  // 0xff 0x00 -> 11111 11100 00000 0(0000 pad)
  const std::uint8_t words[] = {31, 28, 0, 0};
  const auto bytes = b32::words_to_bytes(words);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0xff, 0x00}));

  const std::uint8_t nonzero_pad[] = {31, 28, 0, 1};
  EXPECT_EQ(b32::words_to_bytes(nonzero_pad).error(), b32::DecodeError::InvalidPadding);
  // Five or more leftover bits are a whole group too many, even when zero.
  const std::uint8_t excess[] = {31, 28, 0, 0, 0, 0};
  // Six words are 30 bits: 24 make three bytes and 6 are left over.
  EXPECT_EQ(b32::words_to_bytes(excess).error(), b32::DecodeError::InvalidPadding);
  // No words give no bytes, not an error.
  EXPECT_EQ(b32::words_to_bytes({}).value(), std::vector<std::uint8_t>{});
}

// Encoding is decoding run backwards: BIP-173's text of the 32 words 0..31 (20
// whole bytes), and byte strings whose bits leave padding, come back as they went.
TEST(Bech32, EncodesTextsThatDecodeBack) {
  const auto d = b32::decode("abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw");
  ASSERT_TRUE(d);
  const auto bytes = b32::words_to_bytes(d->words);
  ASSERT_TRUE(bytes);
  // 32 words are 160 bits, exactly 20 bytes, so encoding those bytes must rebuild the same text,
  // checksum included.
  EXPECT_EQ(b32::encode("abcdef", *bytes), "abcdef1qpzry9x8gf2tvdw0s3jn54khce6mua7lmqqqxw");

  // Padding left by each sample: one byte becomes 2 words with 2 spare bits, three bytes become 5
  // words with 1, and 33 bytes become 53 words with 1.
  const std::vector<std::uint8_t> samples[] = {
      {}, {0xff}, {0x00, 0x01, 0x02}, std::vector<std::uint8_t>(33, 0xa5)};
  for (const auto& sample : samples) {
    const std::string text = b32::encode("suiprivkey", sample);
    const auto back = b32::decode(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->hrp, "suiprivkey");
    EXPECT_EQ(b32::words_to_bytes(back->words).value(), sample) << text;
  }
}
