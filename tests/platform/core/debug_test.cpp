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
      // A byte 0x80-0x9F outside a well-formed sequence counts as that C1
      // character; other stray bytes pass.
      {"\x9b" "2J|\xe2\x82|\xff", R"("\u{9b}2J|)" "\xe2" R"(\u{82}|)" "\xff\"",
       R"(\u{9b}2J|)" "\xe2" R"(\u{82}|)" "\xff"},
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
