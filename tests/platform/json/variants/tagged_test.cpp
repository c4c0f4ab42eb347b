/*
 * Exercises read_tagged and read_untagged through two fixture types. Shade maps a variant name to
 * an enum kind with an optional u8 level, and Either tries a u8 before a string. Cases are read
 * both from a parsed boost::json value and from raw text, and errors from text also carry a line
 * and column. The expected messages use the reader's forms: unknown variant, invalid type and
 * invalid value.
 */
#include "platform/json/tagged.hpp"

#include <gtest/gtest.h>

#include <array>
#include <boost/json/parse.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fixture {

namespace json = tolvik::json;

// An enumeration with two variants without data and one holding a u8.
struct Shade {
  enum Kind { Dark, Light, Level } kind = Dark;
  std::uint8_t level = 0;
  friend bool operator==(const Shade&, const Shade&) = default;
};

// Each name's index equals its Shade::Kind value, which both callbacks rely on when they cast i.
inline constexpr std::array<std::string_view, 3> kShadeNames{"Dark", "Light", "Level"};

template <class In>
json::Result json_read(In in, Shade& out) {
  // The first callback handles a bare name string and the second a single-key map, whose value
  // arrives as content.
  return json::read_tagged(
      in, kShadeNames,
      [&](std::size_t i) -> json::Result {
        // Level carries data, so a bare "Level" string is rejected with the unit-versus-newtype
        // message.
        if (i == Shade::Level) {
          return std::unexpected(
              in.error(json::Error::invalid_type("unit variant", "newtype variant")));
        }
        out = Shade{static_cast<Shade::Kind>(i), 0};
        return {};
      },
      [&](std::size_t i, auto content) -> json::Result {
        // out is reset first, so the level is 0 unless this value supplies one.
        out = Shade{static_cast<Shade::Kind>(i), 0};
        if (i == Shade::Level) return json::read(content, out.level);
        // Dark and Light accept only a unit payload: null reads, while 1 fails with "expected unit
        // variant".
        return json::read_unit(content);
      });
}

// A union without tag of a u8 and a text, tried in this order.
struct Either {
  // Order matters: "3" becomes a u8 before the string alternative is ever tried.
  std::variant<std::uint8_t, std::string> value;
  friend bool operator==(const Either&, const Either&) = default;
};

template <class In>
json::Result json_read(In in, Either& out) {
  // The setter of an alternative runs only when its type reads. If none reads, the given message
  // is the whole error.
  return json::read_untagged(
      in, "data did not match any variant of untagged enum Either",
      json::alternative<std::uint8_t>([&](std::uint8_t v) { out.value = v; }),
      json::alternative<std::string>([&](std::string v) { out.value = std::move(v); }));
}

}  // namespace fixture

namespace {

using fixture::Either;
using fixture::Shade;
using tolvik::json::from_text;
using tolvik::json::from_value;

TEST(ReadTagged, AcceptsANameOrASingleKeyMap) {
  struct Case {
    const char* json;
    Shade expected;
  };
  const Case cases[] = {
      {R"("Dark")", {Shade::Dark, 0}},
      {R"({"Light":null})", {Shade::Light, 0}},
      {R"({"Level":7})", {Shade::Level, 7}},
  };
  for (const auto& c : cases) {
    auto from_v = from_value<Shade>(boost::json::parse(c.json));
    ASSERT_TRUE(from_v.has_value()) << c.json << ": " << from_v.error().display();
    EXPECT_EQ(*from_v, c.expected) << c.json;
    auto from_t = from_text<Shade>(c.json);
    ASSERT_TRUE(from_t.has_value()) << c.json << ": " << from_t.error().display();
    EXPECT_EQ(*from_t, c.expected) << c.json;
  }
}

TEST(ReadTagged, RejectsWithTheReaderMessages) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"("Grey")", "unknown variant `Grey`, expected one of `Dark`, `Light`, `Level`"},
      {R"({"Grey":null})", "unknown variant `Grey`, expected one of `Dark`, `Light`, `Level`"},
      {R"("dark")", "unknown variant `dark`, expected one of `Dark`, `Light`, `Level`"},
      {R"("Level")", "invalid type: unit variant, expected newtype variant"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"Dark":null,"Light":null})", "invalid value: map, expected map with a single key"},
      {R"({"Dark":1})", "invalid type: integer `1`, expected unit variant"},
      {R"({"Level":256})", "invalid value: integer `256`, expected u8"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      {R"(["Dark"])", "invalid type: sequence, expected string or map"},
  };
  for (const auto& c : cases) {
    auto r = from_value<Shade>(boost::json::parse(c.json));
    ASSERT_FALSE(r.has_value()) << c.json;
    EXPECT_EQ(r.error().display(), c.message) << c.json;
    EXPECT_FALSE(from_text<Shade>(c.json).has_value()) << c.json;
  }
}

TEST(ReadTagged, TextErrorsPointAtTheFault) {
  auto two = from_text<Shade>(R"({"Dark":null,"Light":null})");
  ASSERT_FALSE(two.has_value());
  EXPECT_EQ(two.error().message(), "invalid value: map, expected map with a single key");
  // Column 14 is where "Light" starts, just after the comma that ends the first member.
  EXPECT_EQ(two.error().column(), 14u);  // the second key
  auto unknown = from_text<Shade>("\n  \"Grey\"");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().line(), 2u);
  EXPECT_EQ(unknown.error().column(), 3u);
}

TEST(ReadUntagged, FirstAlternativeThatReadsWins) {
  EXPECT_EQ(from_value<Either>(boost::json::parse("3"))->value,
            (std::variant<std::uint8_t, std::string>(std::uint8_t{3})));
  EXPECT_EQ(from_value<Either>(boost::json::parse(R"("x")"))->value,
            (std::variant<std::uint8_t, std::string>(std::string("x"))));
  // 256 and -1 are out of range for u8 and are not strings, and [] and null match neither
  // alternative.
  for (const char* bad : {"256", "-1", "[]", "null"}) {
    auto r = from_value<Either>(boost::json::parse(bad));
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error().display(), "data did not match any variant of untagged enum Either");
  }
}

TEST(ReadUntagged, TextInputGivesTheNoMatchErrorTheValuePosition) {
  auto list = from_text<std::vector<Either>>(R"([1, "a",
 256])");
  ASSERT_FALSE(list.has_value());
  EXPECT_EQ(list.error().display(),
            "data did not match any variant of untagged enum Either at line 2 column 2");
  auto ok = from_text<std::vector<Either>>(R"([1, "a"])");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->size(), 2u);
}

}  // namespace
