// The shared reading rules, checked on small probe records through both inputs:
// a parsed value and text.
#include "platform/json/read.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

namespace probe {

struct Inner {
  std::string s;
  std::optional<std::uint32_t> o;
  friend bool operator==(const Inner&, const Inner&) = default;
};
constexpr auto json_table(const Inner*) {
  using tolvik::json::field;
  return tolvik::json::record<Inner>("Inner", field("s", &Inner::s), field("o", &Inner::o));
}

struct Probe {
  std::uint8_t u8 = 0;
  std::vector<std::string> list;
  Inner inner;
  std::optional<bool> flag;
  friend bool operator==(const Probe&, const Probe&) = default;
};
constexpr auto json_table(const Probe*) {
  using tolvik::json::field;
  return tolvik::json::record<Probe>("Probe", field("u8", &Probe::u8), field("list", &Probe::list),
                                     field("inner", &Probe::inner), field("flag", &Probe::flag));
}

// One field "v" of type T.
template <class T>
struct One {
  T v{};
};
template <class T>
constexpr auto json_table(const One<T>*) {
  return tolvik::json::record<One<T>>("One", tolvik::json::field("v", &One<T>::v));
}

}  // namespace probe

namespace tolvik::json {
void PrintTo(const Error& e, std::ostream* os) { *os << e.debug(); }
}  // namespace tolvik::json

namespace {

using probe::Inner;
using probe::One;
using probe::Probe;
using tolvik::json::from_text;
using tolvik::json::from_value;

// Reads from a parsed value; text the parser refuses is a test bug.
template <class T>
std::expected<T, tolvik::json::Error> via_value(std::string_view text) {
  boost::system::error_code ec;
  auto v = boost::json::parse(text, ec);
  EXPECT_FALSE(ec) << text;
  return from_value<T>(v);
}

const Probe kFull{7, {"a", "b"}, {"x", 5}, true};

TEST(RecordReader, ReadsObjectAndArrayFormsAlikeFromBothInputs) {
  struct Case {
    const char* what;
    const char* text;
    Probe expected;
  };
  const Case cases[] = {
      {"object form", R"({"u8":7,"list":["a","b"],"inner":{"s":"x","o":5},"flag":true})", kFull},
      {"any member order", R"({"flag":true,"inner":{"o":5,"s":"x"},"list":["a","b"],"u8":7})",
       kFull},
      {"unknown keys of every shape skipped",
       R"({"z":{"u8":"no","deep":[[{}],{"a":[null]}]},"u8":7,"n":null,"list":["a","b"],"t":true,
           "inner":{"s":"x","extra":[1,2.5e3,"s"],"o":5},"f":-1.5,"flag":true,"e":""})",
       kFull},
      {"array form, nested array form", R"([7,["a","b"],["x",5],true])", kFull},
      {"optional fields missing", R"({"u8":7,"list":[],"inner":{"s":""}})",
       Probe{7, {}, {"", {}}, {}}},
      {"optional fields null", R"({"u8":7,"list":[],"inner":{"s":"","o":null},"flag":null})",
       Probe{7, {}, {"", {}}, {}}},
      {"array form with nulls", R"([0,[],["",null],null])", Probe{0, {}, {"", {}}, {}}},
      {"keys compared after unescaping",
       R"({"u\u0038":7,"list":["a","b"],"inner":{"\u0073":"x","o":5},"flag":true})", kFull},
      {"whitespace everywhere",
       " \t\r\n[ 7 ,\n[ \"a\" , \"b\" ] , { \"s\" : \"x\" , \"o\" : 5 } , true ]\n ", kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto v = via_value<Probe>(c.text);
    ASSERT_TRUE(v) << v.error().display();
    EXPECT_EQ(*v, c.expected);
    auto t = from_text<Probe>(c.text);
    ASSERT_TRUE(t) << t.error().display();
    EXPECT_EQ(*t, c.expected);
  }
}

TEST(RecordReader, RejectsTheSameFaultsFromBothInputsWithPositionsOnlyFromText) {
  struct Case {
    const char* text;
    const char* message;
    std::size_t line, column;  // of the text reader's error
  };
  const Case cases[] = {
      // the first missing required field in declaration order, found at the closing brace
      {R"({"inner":{"s":""}})", "missing field `u8`", 1, 18},
      {R"({"u8":1,"inner":{"s":""}})", "missing field `list`", 1, 25},
      {R"({"u8":1,"list":[],"inner":{"o":1}})", "missing field `s`", 1, 33},
      {"{}", "missing field `u8`", 1, 2},
      // a wrong kind where the record stands
      {"null", "invalid type: null, expected struct Probe", 1, 1},
      {"true", "invalid type: boolean `true`, expected struct Probe", 1, 1},
      {" -3", "invalid type: integer `-3`, expected struct Probe", 1, 2},
      {"2.5", "invalid type: floating point `2.5`, expected struct Probe", 1, 1},
      {R"("a\"b")", R"(invalid type: string "a\"b", expected struct Probe)", 1, 1},
      {R"({"u8":1,"list":[],"inner":7})", "invalid type: integer `7`, expected struct Inner", 1,
       27},
      // array form too short: the count read and the length text
      {"[1]", "invalid length 1, expected struct Probe with 4 elements", 1, 3},
      {"[]", "invalid length 0, expected struct Probe with 4 elements", 1, 2},
      {R"([1,[],[""],null])", "invalid length 1, expected struct Inner with 2 elements", 1, 10},
      // field rules
      {R"({"u8":1,"list":"a","inner":{"s":""}})",
       R"(invalid type: string "a", expected a sequence)", 1, 16},
      {R"({"u8":1,"list":["a",2],"inner":{"s":""}})",
       "invalid type: integer `2`, expected a string", 1, 21},
      {R"({"u8":1,"list":[],"inner":{"s":null}})", "invalid type: null, expected a string", 1, 32},
      {R"({"u8":1,"list":[],"inner":{"s":""},"flag":0})",
       "invalid type: integer `0`, expected a boolean", 1, 43},
      {R"({"u8":1,"list":[{}],"inner":{"s":""}})", "invalid type: map, expected a string", 1, 17},
      {R"({"u8":[],"list":[],"inner":{"s":""}})", "invalid type: sequence, expected u8", 1, 7},
      // the first fault ends reading, even before a missing field
      {R"({"u8":300})", "invalid value: integer `300`, expected u8", 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = via_value<Probe>(c.text);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(), tolvik::json::Error(c.message));
    auto t = from_text<Probe>(c.text);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error(), tolvik::json::Error(c.message, c.line, c.column)) << t.error().debug();
  }
}

TEST(RecordReader, TextAloneSeesRepeatedKeysAndReportsExtraElementsAsTrailing) {
  struct Case {
    const char* text;
    const char* value_message;  // nullptr: read from a value
    const char* text_message;
    std::size_t line, column;
  };
  const Case cases[] = {
      {R"({"u8":1,"list":[],"u8":2,"inner":{"s":""}})", nullptr, "duplicate field `u8`", 1, 19},
      {R"({"u8":1,"list":[],"inner":{"s":"","s":""}})", nullptr, "duplicate field `s`", 1, 35},
      // keys inside skipped members are not examined; a repeated unknown key is no field
      {R"({"u8":1,"x":{"a":1,"a":2},"x":0,"list":[],"inner":{"s":""}})", nullptr, nullptr, 0, 0},
      {R"([1,[],["",null],null,5])", "invalid length 5, expected fewer elements in array",
       "trailing characters", 1, 22},
      {R"({"u8":1,"list":[],"inner":["",1,2]})",
       "invalid length 3, expected fewer elements in array", "trailing characters", 1, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = via_value<Probe>(c.text);
    if (c.value_message) {
      ASSERT_FALSE(v);
      EXPECT_EQ(v.error(), tolvik::json::Error(c.value_message));
    } else {
      EXPECT_TRUE(v) << v.error().display();
    }
    auto t = from_text<Probe>(c.text);
    if (c.text_message) {
      ASSERT_FALSE(t);
      EXPECT_EQ(t.error(), tolvik::json::Error(c.text_message, c.line, c.column))
          << t.error().debug();
    } else {
      EXPECT_TRUE(t) << t.error().display();
    }
  }
}

TEST(RecordReader, RepeatedKeyInAParsedValueKeepsTheLastValue) {
  auto v = via_value<Probe>(R"({"u8":1,"list":[],"inner":{"s":""},"u8":9})");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->u8, 9);
}

// Integer widths: a value outside the width is an invalid value naming it;
// floating point (fraction, exponent, beyond 64 bits) and non-numbers are invalid types.
template <class T>
void check_integers(
    const std::vector<std::pair<std::string, std::variant<T, std::string>>>& cases) {
  for (const auto& [number, expected] : cases) {
    const std::string text = R"({"v":)" + number + "}";
    SCOPED_TRACE(text);
    for (const auto& got : {via_value<One<T>>(text), from_text<One<T>>(text)}) {
      if (std::holds_alternative<T>(expected)) {
        ASSERT_TRUE(got) << got.error().display();
        EXPECT_EQ(got->v, std::get<T>(expected));
      } else {
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().message(), std::get<std::string>(expected));
      }
    }
  }
}

TEST(IntegerReader, AcceptsExactlyTheIntegersOfEachWidth) {
  check_integers<std::uint8_t>({
      {"0", std::uint8_t{0}},
      {"255", std::uint8_t{255}},
      {"256", "invalid value: integer `256`, expected u8"},
      {"-1", "invalid value: integer `-1`, expected u8"},
      {"-0", std::uint8_t{0}},
      {"1.0", "invalid type: floating point `1.0`, expected u8"},
      {"1e0", "invalid type: floating point `1.0`, expected u8"},
      {R"("40")", R"(invalid type: string "40", expected u8)"},
      {"null", "invalid type: null, expected u8"},
  });
  check_integers<std::uint32_t>({
      {"4294967295", std::uint32_t{4294967295u}},
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
  });
  check_integers<std::int32_t>({
      {"2147483647", std::int32_t{2147483647}},
      {"-2147483648", std::int32_t{-2147483647 - 1}},
      {"2147483648", "invalid value: integer `2147483648`, expected i32"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected i32"},
      {"1.5", "invalid type: floating point `1.5`, expected i32"},
      {"true", "invalid type: boolean `true`, expected i32"},
  });
  check_integers<std::uint64_t>({
      {"18446744073709551615", std::uint64_t{18446744073709551615u}},
      {"18446744073709551616",
       "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
      {"-1", "invalid value: integer `-1`, expected u64"},
      {"1e3", "invalid type: floating point `1000.0`, expected u64"},
      {"[1]", "invalid type: sequence, expected u64"},
  });
  check_integers<std::int64_t>({
      {"9223372036854775807", std::int64_t{9223372036854775807}},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", "invalid value: integer `9223372036854775808`, expected i64"},
      {"-9223372036854775809",
       "invalid type: floating point `-9.223372036854776e+18`, expected i64"},
  });
}

TEST(RawValue, KeepsAnyValueExactlyWithMemberOrder) {
  const char* text =
      R"({"v":{"b":[1,-2,1.5,"x\n",null,true],"a":{"z":{},"y":[]},"c":18446744073709551615}})";
  const auto expected = boost::json::parse(
      R"({"b":[1,-2,1.5,"x\n",null,true],"a":{"z":{},"y":[]},"c":18446744073709551615})");
  for (const auto& got :
       {via_value<One<boost::json::value>>(text), from_text<One<boost::json::value>>(text)}) {
    ASSERT_TRUE(got);
    EXPECT_EQ(boost::json::serialize(got->v), boost::json::serialize(expected));
  }
  auto null_kept = from_text<One<boost::json::value>>(R"({"v":null})");
  ASSERT_TRUE(null_kept);
  EXPECT_TRUE(null_kept->v.is_null());
  auto missing = from_text<One<boost::json::value>>("{}");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "missing field `v`");
}

TEST(TextReader, ReadsStringsWithEveryEscapeAndCheckedUtf8) {
  struct Case {
    const char* what;
    std::string text;
    const char* expected;  // nullptr: rejected with `message`
    const char* message;
  };
  const Case cases[] = {
      {"short escapes", R"({"v":"\"\\\/\b\f\n\r\t"})", "\"\\/\b\f\n\r\t", nullptr},
      {"unicode escapes", R"({"v":"\u0041\u00e9\u20AC\ud83d\ude00"})",
       "A\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", nullptr},
      {"raw UTF-8 passes", "{\"v\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"}",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", nullptr},
      {"escaped NUL", R"({"v":"a\u0000b"})", nullptr, nullptr},
      {"lone leading surrogate", R"({"v":"\ud83d"})", nullptr,
       "lone leading surrogate in hex escape"},
      {"leading surrogate with a non-surrogate", R"({"v":"\ud83d\u0041"})", nullptr,
       "lone leading surrogate in hex escape"},
      {"lone trailing surrogate", R"({"v":"\ude00"})", nullptr,
       "lone trailing surrogate in hex escape"},
      {"bad escape letter", R"({"v":"\x"})", nullptr, "invalid escape"},
      {"bad hex digit", R"({"v":"\u12g4"})", nullptr, "invalid escape"},
      {"raw control character", "{\"v\":\"a\nb\"}", nullptr,
       "control character (\\u0000-\\u001F) found while parsing a string"},
      {"invalid UTF-8 lead byte", "{\"v\":\"\xff\"}", nullptr, "invalid unicode code point"},
      {"overlong encoding", "{\"v\":\"\xc0\xaf\"}", nullptr, "invalid unicode code point"},
      {"encoded surrogate", "{\"v\":\"\xed\xa0\x80\"}", nullptr, "invalid unicode code point"},
      {"truncated sequence", "{\"v\":\"\xe2\x82\"}", nullptr, "invalid unicode code point"},
      {"unterminated", R"({"v":"abc)", nullptr, "EOF while parsing a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = from_text<One<std::string>>(c.text);
    if (c.message) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), c.message);
    } else if (c.expected) {
      ASSERT_TRUE(got) << got.error().display();
      EXPECT_EQ(got->v, c.expected);
    } else {
      ASSERT_TRUE(got) << got.error().display();
      EXPECT_EQ(got->v, std::string("a\0b", 3));
    }
  }
}

TEST(TextReader, RejectsMalformedTextAtItsPosition) {
  struct Case {
    std::string text;
    const char* message;
    std::size_t line, column;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value", 1, 1},
      {"   \n ", "EOF while parsing a value", 2, 2},
      {R"({"v":1} x)", "trailing characters", 1, 9},
      {"{\"v\":1}\n\n  {}", "trailing characters", 3, 3},
      {R"({"v":1}{"v":1})", "trailing characters", 1, 8},
      {"{\"v\":1}\r\n\t ", nullptr, 0, 0},
      {R"({"v":1,})", "trailing comma", 1, 8},
      {R"({"v" 1})", "expected `:`", 1, 6},
      {R"({"v":1 "w":2})", "expected `,` or `}`", 1, 8},
      {R"({v:1})", "key must be a string", 1, 2},
      {R"({"v":1)", "EOF while parsing an object", 1, 7},
      {R"({"v":01})", "invalid number", 1, 7},
      {R"({"v":1.})", "invalid number", 1, 8},
      {R"({"v":-})", "invalid number", 1, 7},
      {R"({"v":1e})", "invalid number", 1, 8},
      {R"({"v":+1})", "expected value", 1, 6},
      {R"({"v":nul})", "expected ident", 1, 9},
      {R"({"v":1,"x":[1 2]})", "expected `,` or `]`", 1, 15},
      {R"({"v":1,"x":[1,]})", "trailing comma", 1, 15},
      {R"({"v":1,"x":[1,)", "EOF while parsing a list", 1, 15},
      {R"({"v":1,"x":1e999})", "number out of range", 1, 12},
      {"{\"v\":1,\n \"x\":\n  tru}", "expected ident", 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = from_text<One<std::uint8_t>>(c.text);
    if (!c.message) {
      EXPECT_TRUE(got) << got.error().display();
      continue;
    }
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), tolvik::json::Error(c.message, c.line, c.column)) << got.error().debug();
  }
}

TEST(TextReader, LimitsNestingWithoutExhaustingTheStack) {
  const auto nested = [](std::size_t depth) {
    return R"({"v":1,"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  EXPECT_TRUE(from_text<One<std::uint8_t>>(nested(127)));  // 128 open with the record's own object
  auto deep = from_text<One<std::uint8_t>>(nested(128));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message(), "recursion limit exceeded");
  auto huge = from_text<One<std::uint8_t>>(R"({"v":1,"x":)" + std::string(1'000'000, '['));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message(), "recursion limit exceeded");
  auto raw = from_text<One<boost::json::value>>(R"({"v":)" + std::string(200, '{'));
  ASSERT_FALSE(raw);
  EXPECT_EQ(raw.error().message(), "key must be a string");
}

TEST(JsonError, DisplaysThePositionOnlyWhenItHasOne) {
  EXPECT_EQ(tolvik::json::Error("missing field `epoch`").display(), "missing field `epoch`");
  EXPECT_EQ(tolvik::json::Error("trailing characters", 1, 5).display(),
            "trailing characters at line 1 column 5");
  EXPECT_EQ(tolvik::json::Error("missing field `epoch`").debug(),
            R"(Error("missing field `epoch`", line: 0, column: 0))");
  EXPECT_EQ(tolvik::json::Error("invalid type: string \"a\", expected u8", 1, 5).debug(),
            R"(Error("invalid type: string \"a\", expected u8", line: 1, column: 5))");
}

}  // namespace
