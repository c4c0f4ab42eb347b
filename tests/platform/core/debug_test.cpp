#include "platform/core/debug.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/error.hpp"

namespace dbg = tolvik::debug;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

std::string mark(std::size_t left_out) {
  return "… (" + std::to_string(left_out) + " bytes cut)";
}

// `got` is `whole` when that fits; otherwise a prefix of it cut close to the cap
// and marked with the number of bytes left out.
void expect_bounded(std::string_view got, std::string_view whole, std::string_view name) {
  if (whole.size() <= dbg::kMaxText) {
    EXPECT_EQ(got, whole) << name;
    return;
  }
  ASSERT_LE(got.size(), dbg::kMaxText) << name;
  const auto at = got.rfind("… (");
  ASSERT_NE(at, got.npos) << name;
  EXPECT_GE(at, dbg::kMaxText - 64) << name;
  EXPECT_EQ(got.substr(0, at), whole.substr(0, at)) << name;
  EXPECT_EQ(got.substr(at), mark(whole.size() - at)) << name;
}

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

}  // namespace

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
      // The line and paragraph separators, at which some viewers break a line;
      // U+2027 before them is text.
      {"\xe2\x80\xa7|\xe2\x80\xa8|\xe2\x80\xa9", "\"\xe2\x80\xa7|" R"(\u{2028}|\u{2029}")",
       "\xe2\x80\xa7|" R"(\u{2028}|\u{2029})"},
      // "…", which begins the service's own cut marks.
      {"a\xe2\x80\xa6 (7 bytes cut)", R"x("a\u{2026} (7 bytes cut)")x",
       R"(a\u{2026} (7 bytes cut))"},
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

TEST(Debug, CutsALongTextBetweenCharactersAndOutsideEscapes) {
  struct Case {
    const char* name;
    std::string_view unit;
    std::string_view quoted;  // the unit as a quoted text writes it
  };
  const Case cases[] = {
      {"ASCII", "a", "a"},
      {"two-byte characters", "é", "é"},
      {"four-byte characters", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"C1 controls", "\xc2\x85", R"(\u{85})"},
      {"line separators", "\xe2\x80\xa8", R"(\u{2028})"},
      {"bytes that are not UTF-8", "\xff", R"(\u{ff})"},
      {"backslashes", "\\", R"(\\)"},
  };
  for (const auto& c : cases) {
    const std::size_t units = dbg::kMaxText / c.quoted.size() + 64;  // written past the cap
    // A few leading bytes move the cap across every byte of a unit's escape.
    for (std::size_t pad = 0; pad < 8; ++pad) {
      const std::string text = std::string(pad, 'x') + repeated(c.unit, units);
      const std::string whole = '"' + std::string(pad, 'x') + repeated(c.quoted, units) + '"';
      const std::string got = dbg::quoted(text);
      expect_bounded(got, whole, c.name);
      const auto kept = got.rfind("… (") - 1 - pad;
      EXPECT_EQ(kept % c.quoted.size(), 0u) << c.name << ", " << pad << " leading bytes";
    }
  }
  // Not quoted, backslashes stand for themselves: none is split from its neighbour either.
  expect_bounded(dbg::escaped(repeated("\\\xc2\x85", dbg::kMaxText)),
                 repeated(R"(\\u{85})", dbg::kMaxText), "escaped");
}

TEST(Debug, KeepsWhatFitsAndCountsEveryByteLeftOutOfNestedTexts) {
  const std::string fits(dbg::kMaxText - 2, 'a');  // quoted, exactly at the cap
  const std::string big(kMiB, 'a');
  const std::string small(100, 'b');
  const tolvik::Error chain("outer", {big, "inner"});
  struct Case {
    std::string name;
    std::string got;
    std::string whole;  // the text without a cap
  };
  std::vector<Case> cases = {
      {"a text that fits", dbg::quoted(fits), '"' + fits + '"'},
      {"one byte more", dbg::quoted(fits + "a"), '"' + fits + "a\""},
      {"a record holding a cut text",
       dbg::Record("R").field("text", big).field("n", 1).finish(),
       "R { text: \"" + big + "\", n: 1 }"},
      {"a tuple holding a cut tuple",
       dbg::Tuple("Outer").raw(dbg::Tuple("Inner").field(big).finish()).field(small).finish(),
       "Outer(Inner(\"" + big + "\"), \"" + small + "\")"},
      {"a long list", dbg::of(std::vector<std::string>(kMiB / 8, "abc")),
       std::string("[").append(repeated("\"abc\", ", kMiB / 8 - 1)).append("\"abc\"]")},
      {"an error's chain", chain.debug(), "outer\n\nCaused by:\n    0: " + big + "\n    1: inner"},
  };
  // A peer's text that reads like a cut mark is text, whatever number it holds:
  // past the cap of the peer's own text, or of a text holding it whole.
  const std::string x(1000, 'x');
  const std::string rest = fits.substr(x.size());  // after a field of `x`, at the cap
  for (const std::string number : {"7", "99999999999999999999"}) {
    const std::string fake = "\xe2\x80\xa6 (" + number + " bytes cut)";
    const std::string written = R"(\u{2026} ()" + number + " bytes cut)";
    cases.push_back({"a peer's mark of " + number + ", cut", dbg::quoted(fits + small + fake + big),
                     '"' + fits + small + written + big + '"'});
    cases.push_back({"a peer's mark of " + number + ", whole",
                     dbg::Tuple("T").field(x).field(rest + fake + small).finish(),
                     "T(\"" + x + "\", \"" + rest + written + small + "\")"});
  }
  for (const auto& c : cases) expect_bounded(c.got, c.whole, c.name);
}
