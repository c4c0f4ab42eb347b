/*
 * Checks two text forms of parsed boost::json values. debug_value renders a value in a typed
 * notation (Null, Bool, Number, String, Array, Object), and serialize_bounded writes JSON text.
 * Each result is compared with an expected string. When the full form is longer than
 * tolvik::debug::kMaxText, the result must instead be a prefix of the full text followed by a mark
 * giving the number of bytes left out.
 */
#include "platform/json/value_debug.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <string>

#include "platform/core/debug.hpp"

namespace {

TEST(ValueDebug, PrintsEveryKindInTheReaderDebugForm) {
  struct Case {
    const char* json;
    const char* debug;
  };
  // The unsigned 64-bit maximum and the signed 64-bit minimum print exactly as integers. One past
  // the unsigned maximum fits no integer, so it is parsed as a double and printed with an
  // exponent.
  const Case cases[] = {
      {"null", "Null"},
      {"true", "Bool(true)"},
      {"false", "Bool(false)"},
      {"5", "Number(5)"},
      {"-1", "Number(-1)"},
      {"18446744073709551615", "Number(18446744073709551615)"},
      {"-9223372036854775808", "Number(-9223372036854775808)"},
      {R"("a\"b\\c\n")", R"(String("a\"b\\c\n"))"},
      {"[]", "Array []"},
      {"{}", "Object {}"},
      {R"([1,null,"x"])", R"(Array [Number(1), Null, String("x")])"},
      // Object members keep their received order.
      {R"({"z":1,"a":{"k":[true]}})",
       R"(Object {"z": Number(1), "a": Object {"k": Array [Bool(true)]}})"},
      {R"({"q\"k":0})", R"(Object {"q\"k": Number(0)})"},
      // Numbers that are not integers keep a point or an exponent.
      {"1.0", "Number(1.0)"},
      {"1.5", "Number(1.5)"},
      {"-0.0", "Number(-0.0)"},
      {"0.001", "Number(0.001)"},
      {"0.00001", "Number(0.00001)"},
      {"0.000001", "Number(1e-6)"},
      {"1e3", "Number(1000.0)"},
      {"1e300", "Number(1e300)"},
      {"1.5e-7", "Number(1.5e-7)"},
      {"123456.789", "Number(123456.789)"},
      {"18446744073709551616", "Number(1.8446744073709552e19)"},
  };
  for (const auto& c : cases) {
    // The input text is streamed on failure so that the failing case can be identified.
    EXPECT_EQ(tolvik::json::debug_value(boost::json::parse(c.json)), c.debug) << c.json;
  }
}

TEST(ValueDebug, CutsALongTextAtTheCapCountingTheBytesLeftOut) {
  constexpr std::size_t kItems = 20000;
  // numbers_debug is built by hand as the uncapped form of this 20000-item array, to compare
  // against what debug_value returns.
  const boost::json::value numbers(boost::json::array(kItems, boost::json::value(7)));
  std::string numbers_debug = "Array [";
  // Only the first item goes without a leading separator.
  for (std::size_t i = 0; i < kItems; ++i) numbers_debug += i ? ", Number(7)" : "Number(7)";
  numbers_debug += ']';
  const boost::json::value answer = {{"code", std::string(1024 * 1024, 'x')}, {"message", "m"}};
  // The serialized form of small is a few dozen bytes, while answer carries a one-mebibyte string,
  // so the check below sees both a short and a long text.
  const boost::json::value small = {{"code", "-32000"}, {"message", "x"}};
  // Ellipses all along, so that reads split some, then a text that reads like
  // a cut mark past the cap: every "…" is written as its JSON escape.
  std::string ellipses;
  while (ellipses.size() < 1024 * 1024) ellipses += "xx\xe2\x80\xa6";
  const boost::json::value marked = {{"code", ellipses}, {"message", "\xe2\x80\xa6 (7 bytes cut)"}};
  std::string marked_json;
  // The expected whole text is rebuilt byte by byte from boost's own serialization, so it matches
  // what serialize_bounded should keep before any cut.
  for (const char c : boost::json::serialize(marked)) {
    marked_json += c;
    // The check runs after every appended byte, so each three-byte ellipsis is replaced as soon as
    // its last byte arrives and no sequence is ever split.
    if (marked_json.ends_with("\xe2\x80\xa6")) marked_json.replace(marked_json.size() - 3, 3, "\\u2026");
  }
  struct Case {
    const char* name;
    std::string got;
    std::string whole;  // the text without a cap
  };
  const Case cases[] = {
      {"a long array's debug text", tolvik::json::debug_value(numbers), numbers_debug},
      {"a peer's long JSON", tolvik::json::serialize_bounded(answer),
       boost::json::serialize(answer)},
      {"a short JSON text", tolvik::json::serialize_bounded(small), boost::json::serialize(small)},
      {"a peer's JSON with ellipses", tolvik::json::serialize_bounded(marked), marked_json},
  };
  for (const auto& c : cases) {
    // A text that fits under the cap must come back unchanged.
    if (c.whole.size() <= tolvik::debug::kMaxText) {
      EXPECT_EQ(c.got, c.whole) << c.name;
      continue;
    }
    EXPECT_LE(c.got.size(), tolvik::debug::kMaxText) << c.name;
    // The last mark is taken as the cut, and everything before it is compared as a prefix of the
    // whole text.
    const auto at = c.got.rfind("… (");
    ASSERT_NE(at, std::string::npos) << c.name;
    EXPECT_EQ(c.got.substr(0, at), c.whole.substr(0, at)) << c.name;
    // The count is the whole length minus the kept prefix. For example, a 100-byte whole text cut
    // at 40 must end with "… (60 bytes cut)".
    EXPECT_EQ(c.got.substr(at), "… (" + std::to_string(c.whole.size() - at) + " bytes cut)")
        << c.name;
  }
}

}  // namespace
