// Object ids, type tags, BCS primitives and the text encodings.
#include <gtest/gtest.h>

#include "platform/sui/bcs.hpp"
#include "platform/sui/encoding.hpp"
#include "platform/sui/object_id.hpp"
#include "platform/sui/type_tag.hpp"
#include "tests/platform/sui/vectors.hpp"

namespace tolvik::sui {
namespace {

using testing::str;

// Each vector holds the input text and either its canonical to_string form or "error"; "what"
// names the case in failure messages.
TEST(SuiObjectId, FollowsTheVectorRuleCaseByCase) {
  const auto v = testing::load_vectors("object_ids.json");
  for (const auto& c : v.at("cases").as_array()) {
    const auto id = ObjectId::parse(c.at("text").as_string());
    const auto& expected = c.at("expected").as_string();
    if (expected == "error") {
      EXPECT_FALSE(id) << c.at("what").as_string();
    } else {
      ASSERT_TRUE(id) << c.at("what").as_string();
      EXPECT_EQ(id->to_string(), expected) << c.at("what").as_string();
    }
  }
}

// "0x" has its prefix but no digits, so it fails as BadLength, not Empty. to_short_string drops
// leading zeros but keeps one digit: "0x0002" gives "0x2" and "0x0" stays "0x0".
TEST(SuiObjectId, RefusesTheBarePrefixAndGivesTheShortLiteral) {
  EXPECT_EQ(ObjectId::parse("0x").error(), ObjectIdError::BadLength);
  EXPECT_EQ(ObjectId::parse("").error(), ObjectIdError::Empty);
  EXPECT_EQ(ObjectId::parse("0xz1").error(), ObjectIdError::NotHex);
  EXPECT_EQ(ObjectId::parse("0x0002").value().to_short_string(), "0x2");
  EXPECT_EQ(ObjectId::parse("0x0").value().to_short_string(), "0x0");
}

// Round trip: the text is parsed, written as BCS and compared as hex, then read back. The read
// must give an equal tag and consume every byte without failure.
TEST(SuiTypeTag, ParsesValidTypesToTheirBcs) {
  const auto v = testing::load_vectors("type_tags.json");
  for (const auto& c : v.at("valid").as_array()) {
    const auto text = str(c.at("text"));
    const auto t = parse_type_tag(text);
    ASSERT_TRUE(t) << text << ": " << t.error();
    bcs::Writer w;
    write_bcs(w, *t);
    EXPECT_EQ(to_hex(w.data()), c.at("bcs_hex").as_string()) << text;
    // And back: the BCS reads to the same tag.
    bcs::Reader r(w.data());
    EXPECT_EQ(read_type_tag(r), *t) << text;
    EXPECT_TRUE(r.ok() && r.at_end());
  }
}

// Besides the vector cases: empty text, an empty or unclosed vector, an upper-case "0X", a missing
// struct name, a single colon, a trailing comma, the unknown u9, and an extra '>'.
TEST(SuiTypeTag, RejectsWhatMoveRejects) {
  const auto v = testing::load_vectors("type_tags.json");
  for (const auto& c : v.at("invalid").as_array()) {
    EXPECT_FALSE(parse_type_tag(c.at("text").as_string())) << c.at("reason").as_string();
  }
  const char* more[] = {"",         "vector<>",       "vector<u8", "0X2::m::W",     "0x2::m",
                        "0x2:m::W", "0x2::m::W<u8,>", "u9",        "0x2::m::W<u8>>"};
  for (const char* t : more) EXPECT_FALSE(parse_type_tag(t)) << t;
}

// Blanks inside the angle brackets are skipped. Addresses are printed padded to 64 hex digits even
// when written short.
TEST(SuiTypeTag, PrintsFullAddressesAndSkipsBlanksBetweenTokens) {
  const auto t = parse_type_tag("0x2::coin::Coin< 0x2::sui::SUI >").value();
  EXPECT_EQ(to_string(t),
            "0x0000000000000000000000000000000000000000000000000000000000000002::coin::Coin<"
            "0x0000000000000000000000000000000000000000000000000000000000000002::sui::SUI>");
  EXPECT_EQ(to_string(parse_type_tag("vector<vector<u256>>").value()), "vector<vector<u256>>");
  // Deep nesting is refused rather than recursed without end.
  std::string deep;
  // 100 nested vector levels must be refused.
  for (int i = 0; i < 100; ++i) deep += "vector<";
  deep += "u8";
  for (int i = 0; i < 100; ++i) deep += ">";
  EXPECT_FALSE(parse_type_tag(deep));
}

// ULEB128 writes 7 bits per byte, low bits first, with the high bit set while more follow. For 300
// (0b10_0101100) that is 0x2c|0x80 = 0xac, then 0x02, giving "ac02". Integers are little-endian:
// u64 812 = 0x32c gives 2c03 and six zero bytes; u16 258 gives 0201. A string is its ULEB length,
// 03, then its bytes.
TEST(SuiBcs, WritesUleb128AndIntegersAsTheChainDoes) {
  const std::pair<std::uint64_t, const char*> uleb[] = {
      {0, "00"},     {127, "7f"},       {128, "8001"},
      {300, "ac02"}, {16384, "808001"}, {0xffffffff, "ffffffff0f"}};
  for (const auto& [value, hex] : uleb) {
    bcs::Writer w;
    w.uleb128(value);
    EXPECT_EQ(to_hex(w.data()), hex);
    bcs::Reader r(w.data());
    EXPECT_EQ(r.uleb128(), value);
    EXPECT_TRUE(r.ok() && r.at_end());
  }
  bcs::Writer w;
  w.u64(812);
  w.u32(9);
  w.u16(258);
  w.boolean(true);
  w.str("abc");
  EXPECT_EQ(to_hex(w.data()), "2c030000000000000900000002010103616263");
}

// The Reader does not throw on bad input. It marks itself failed, and ok() reports that after the
// read.
TEST(SuiBcs, ReaderRefusesNonCanonicalOverlongAndTruncatedInput) {
  const char* bad[] = {
      "8000",        // 0 written with a redundant group
      "ffffffff1f",  // above 2^32 - 1
      "8080808080",  // never ends within five groups
      "80",          // cut short
  };
  for (const char* hex : bad) {
    const auto bytes = from_hex(hex).value();
    bcs::Reader r(bytes);
    (void)r.uleb128();
    EXPECT_FALSE(r.ok()) << hex;
  }
  // A count larger than what is left fails at once, before any allocation.
  const auto bytes = from_hex("ffffffff0f00").value();
  bcs::Reader r(bytes);
  EXPECT_EQ(r.count(), 0u);
  EXPECT_FALSE(r.ok());
  // A boolean byte other than 00 or 01 fails the read.
  const auto two = from_hex("02").value();
  bcs::Reader b(two);
  (void)b.boolean();
  EXPECT_FALSE(b.ok());
}

// Checks BLAKE2b-256 against fixed digests for the empty input and "abc". from_base64 is strict:
// padding is required, blanks and text after the padding are refused, and an empty text decodes to
// no bytes.
TEST(SuiEncoding, Blake2b256AndBase64KnownAnswers) {
  EXPECT_EQ(to_hex(blake2b256({})),
            "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8");
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(to_hex(blake2b256(abc)),
            "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319");
  EXPECT_EQ(to_base64(abc), "YWJj");
  const std::uint8_t ab[] = {'a', 'b'};
  EXPECT_EQ(to_base64(ab), "YWI=");
  EXPECT_EQ(from_base64("YWI=").value(), Bytes(ab, ab + 2));
  EXPECT_FALSE(from_base64("YWI"));    // padding is required
  EXPECT_FALSE(from_base64("YW I="));  // no blanks
  EXPECT_FALSE(from_base64("YWI=x"));  // nothing after the padding
  EXPECT_EQ(from_base64("").value(), Bytes{});
}

}  // namespace
}  // namespace tolvik::sui
