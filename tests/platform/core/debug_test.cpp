#include "platform/core/debug.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace dbg = tolvik::debug;

TEST(Debug, EscapesEveryControlCharacterInQuotedAndBareTexts) {
  struct Case {
    std::string_view text;
    const char* quoted;
    const char* escaped;  // a text from outside standing inside one of ours
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"a\"b\\c", R"("a\"b\\c")", R"(a"b\c)"},
      {"l1\nl2\t\r", R"("l1\nl2\t\r")", R"(l1\nl2\t\r)"},
      {"\0\x1b[2J\x7f"sv, R"("\0\u{1b}[2J\u{7f}")", R"(\0\u{1b}[2J\u{7f})"},
      {"µs 'x' €", "\"µs 'x' €\"", "µs 'x' €"},
      // C1 (U+0080-U+009F) as UTF-8; U+00A0 is no control character.
      {"\xc2\x80|\xc2\x9b|\xc2\x9f|\xc2\xa0", R"("\u{80}|\u{9b}|\u{9f}|)" "\xc2\xa0\"",
       R"(\u{80}|\u{9b}|\u{9f}|)" "\xc2\xa0"},
      // A byte outside a well-formed sequence is escaped by its own value:
      // 0x80-0x9F read as C1, and the rest too (truncated, overlong, surrogate).
      {"\x9b" "2J|\xe2\x82|\xff|\xa0", R"("\u{9b}2J|\u{e2}\u{82}|\u{ff}|\u{a0}")",
       R"(\u{9b}2J|\u{e2}\u{82}|\u{ff}|\u{a0})"},
      {"\xc0\xaf|\xed\xa0\x80|\xf4\x90\x80\x80",
       R"("\u{c0}\u{af}|\u{ed}\u{a0}\u{80}|\u{f4}\u{90}\u{80}\u{80}")",
       R"(\u{c0}\u{af}|\u{ed}\u{a0}\u{80}|\u{f4}\u{90}\u{80}\u{80})"},
      // Bidirectional controls, which reorder what a line shows.
      {"a\xe2\x80\xae" "b|\xe2\x80\xaa|\xe2\x81\xa6|\xe2\x81\xa9|\xe2\x80\x8e\xe2\x80\x8f|\xd8\x9c",
       R"("a\u{202e}b|\u{202a}|\u{2066}|\u{2069}|\u{200e}\u{200f}|\u{61c}")",
       R"(a\u{202e}b|\u{202a}|\u{2066}|\u{2069}|\u{200e}\u{200f}|\u{61c})"},
      // Their neighbours are text: U+061B (D8 9B), U+200D, U+202F, U+2065, U+206A,
      // and a character of four bytes.
      {"\xd8\x9b|\xe2\x80\x8d|\xe2\x80\xaf|\xe2\x81\xa5|\xe2\x81\xaa|\xf0\x9f\x98\x80",
       "\"\xd8\x9b|\xe2\x80\x8d|\xe2\x80\xaf|\xe2\x81\xa5|\xe2\x81\xaa|\xf0\x9f\x98\x80\"",
       "\xd8\x9b|\xe2\x80\x8d|\xe2\x80\xaf|\xe2\x81\xa5|\xe2\x81\xaa|\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dbg::quoted(c.text), c.quoted) << c.escaped;
    EXPECT_EQ(dbg::escaped(c.text), c.escaped) << c.escaped;
  }
}

TEST(Debug, BuildsRecordsTuplesOptionalsAndLists) {
  EXPECT_EQ(dbg::Record("EpochInfo").field("epoch", std::uint64_t{5}).field("name", "x").finish(),
            R"(EpochInfo { epoch: 5, name: "x" })");
  EXPECT_EQ(dbg::Record("Unit").finish(), "Unit");
  EXPECT_EQ(dbg::Tuple("Custom").field(std::int32_t{-3}).field(true).finish(), "Custom(-3, true)");
  EXPECT_EQ(dbg::of(std::optional<std::uint8_t>{7}), "Some(7)");
  EXPECT_EQ(dbg::of(std::optional<std::string>{}), "None");
  EXPECT_EQ(dbg::of(std::vector<std::string>{"a", "b"}), R"(["a", "b"])");
  EXPECT_EQ(dbg::of(std::vector<int>{}), "[]");
}
