// Enumeration and union shapes, through both inputs.
#include "platform/json/variant.hpp"

#include <variant>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "platform/json/read.hpp"

namespace probe {

using tolvik::json::Result;

// Payload of the tuple variant T. Its fields are read through kPair under the positional names "0"
// and "1".
struct Pair {
  std::uint8_t n = 0;
  std::string text;
  friend bool operator==(const Pair&, const Pair&) = default;
};
// Payload of the struct variant S and the first alternative of Either. Defaulted equality lets the
// tests compare whole results.
struct Point {
  std::uint8_t x = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A unit variant A, a newtype variant N(u8), a tuple variant T(u8, string) and a
// struct variant S { x: u8 }.
struct Tagged {
  // Records which of A, N, T, S was read, from 0 to 3. Only the member for that variant is filled
  // and the others keep their defaults, as the expected values in the tests show.
  std::size_t index = 0;
  std::uint8_t n = 0;
  Pair pair;
  Point point;
  friend bool operator==(const Tagged&, const Tagged&) = default;
};

// The expecting text appears in errors such as "expected tuple variant Tagged::T with 2 elements".
// Accepting only Forms::Array makes a map payload fail with "invalid type: map".
constexpr auto kPair = tolvik::json::record<Pair>("", tolvik::json::field("0", &Pair::n),
                                                  tolvik::json::field("1", &Pair::text))
                           .expecting("tuple variant Tagged::T")
                           .accepting(tolvik::json::Forms::Array);
// Accepting only Forms::Object rejects [3] for S. An unknown key such as y is skipped, as the
// first test's S case shows.
constexpr auto kPoint = tolvik::json::record<Point>("", tolvik::json::field("x", &Point::x))
                            .expecting("struct variant Tagged::S")
                            .accepting(tolvik::json::Forms::Object);

template <class In>
Result json_read(In in, Tagged& out) {
  namespace json = tolvik::json;
  using json::Shape;
  // Position in this list is the index handed to the callback and stored in out.index. The shapes
  // let read_tagged reject a bare "N" or "T" as a unit variant, and the list order appears in
  // unknown-variant messages.
  static constexpr json::VariantName kVariants[] = {
      {"A"}, {"N", Shape::Newtype}, {"T", Shape::Tuple}, {"S", Shape::Struct}};
  // Reads the payload of the chosen variant into its own member of out. The default branch covers
  // S, index 3.
  auto index = json::read_tagged(in, kVariants, [&](std::size_t i, auto content) -> Result {
    switch (i) {
      case 1:
        return json::read(content, out.n);
      case 2:
        return json::read_record(content, out.pair, kPair);
      default:
        return json::read_record(content, out.point, kPoint);
    }
  });
  // On failure out.index is left as it was, and the error passes through unchanged.
  if (!index) return std::unexpected(index.error());
  out.index = *index;
  return {};
}

// The wire names of an encoding.
struct Encoding {
  // Position of the wire name in kNames: 0 for binary, 1 for base64+zstd.
  std::size_t index = 0;
};
template <class In>
Result json_read(In in, Encoding& out) {
  static constexpr tolvik::json::VariantName kNames[] = {{"binary"}, {"base64+zstd"}};
  // Names must match exactly, so "Binary" is rejected. As the tests show, a single-key map whose
  // value is null is also accepted.
  auto index = tolvik::json::read_unit_variant(in, kNames);
  if (!index) return std::unexpected(index.error());
  out.index = *index;
  return {};
}

// A union without tag: a Point, else a pair of text and encoding.
struct Either {
  // Alternatives are tried in declaration order, so input that reads as a Point never reaches the
  // pair.
  std::variant<Point, std::pair<std::string, Encoding>> v;
};
template <class In>
Result json_read(In in, Either& out) {
  namespace json = tolvik::json;
  // Builds one reader per alternative type. Each decodes into a fresh Alt and assigns out.v only
  // on success, so a failed attempt leaves out.v untouched for the next one.
  const auto as = [&out]<class Alt>(std::type_identity<Alt>) {
    return [&out](json::ValueCursor v) -> Result {
      Alt alt{};
      if (auto r = json::read(v, alt); !r) return r;
      out.v = std::move(alt);
      return {};
    };
  };
  // untagged_no_match supplies the only error returned when no alternative reads. The errors of
  // the individual attempts are dropped, as the no-match test checks.
  return json::read_untagged(in, json::untagged_no_match("Either"), as(std::type_identity<Point>{}),
                             as(std::type_identity<std::pair<std::string, Encoding>>{}));
}

// Point read on its own, as in Either, takes both {"x":1} and [1], unlike kPoint, which accepts
// only objects.
constexpr auto json_table(const Point*) {
  return tolvik::json::record<Point>("Point", tolvik::json::field("x", &Point::x));
}

}  // namespace probe

namespace {

using tolvik::json::from_text;
using tolvik::json::from_value;

// Element 0 is read from a parsed boost::json value and element 1 from the raw text, so every case
// checks that the two inputs agree.
template <class T>
std::vector<std::expected<T, tolvik::json::Error>> both(std::string_view text) {
  return {from_value<T>(boost::json::parse(text)), from_text<T>(text)};
}

TEST(TaggedEnum, ReadsEveryShapeFromAStringOrASingleKeyMap) {
  using probe::Tagged;
  struct Case {
    const char* text;
    Tagged expected;
  };
  const Case cases[] = {
      {R"("A")", Tagged{0, 0, {}, {}}},
      {R"({"A":null})", Tagged{0, 0, {}, {}}},
      {R"({"N":255})", Tagged{1, 255, {}, {}}},
      {R"({"T":[2,"x"]})", Tagged{2, 0, {2, "x"}, {}}},
      {R"({"S":{"y":[],"x":3}})", Tagged{3, 0, {}, {3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const auto& got : both<Tagged>(c.text)) {
      ASSERT_TRUE(got) << got.error().display();
      EXPECT_EQ(*got, c.expected);
    }
  }
}

TEST(TaggedEnum, RejectsWrongShapesAndUnknownNames) {
  struct Case {
    const char* text;
    const char* message;
    const char* text_message;  // when the text reader differs
  };
  // text_message is set where the text reader stops earlier: for three elements it reports
  // trailing characters instead of the array-length message.
  const Case cases[] = {
      {R"("N")", "invalid type: unit variant, expected newtype variant", nullptr},
      {R"("T")", "invalid type: unit variant, expected tuple variant", nullptr},
      {R"("a")", "unknown variant `a`, expected one of `A`, `N`, `T`, `S`", nullptr},
      {R"({"Z":1})", "unknown variant `Z`, expected one of `A`, `N`, `T`, `S`", nullptr},
      {"{}", "invalid value: map, expected map with a single key", nullptr},
      {R"({"A":null,"N":1})", "invalid value: map, expected map with a single key", nullptr},
      {"5", "invalid type: integer `5`, expected string or map", nullptr},
      {R"(["A"])", "invalid type: sequence, expected string or map", nullptr},
      {"null", "invalid type: null, expected string or map", nullptr},
      {R"({"A":1})", "invalid type: integer `1`, expected unit variant", nullptr},
      {R"({"N":256})", "invalid value: integer `256`, expected u8", nullptr},
      {R"({"N":-1})", "invalid value: integer `-1`, expected u8", nullptr},
      {R"({"T":[1]})", "invalid length 1, expected tuple variant Tagged::T with 2 elements",
       nullptr},
      {R"({"T":[1,"x",2]})", "invalid length 3, expected fewer elements in array",
       "trailing characters"},
      {R"({"T":{"0":1,"1":"x"}})", "invalid type: map, expected tuple variant Tagged::T", nullptr},
      {R"({"S":[3]})", "invalid type: sequence, expected struct variant Tagged::S", nullptr},
      {R"({"S":{}})", "missing field `x`", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = both<probe::Tagged>(c.text);
    ASSERT_FALSE(got[0]);
    EXPECT_EQ(got[0].error().message(), c.message);
    ASSERT_FALSE(got[1]);
    EXPECT_EQ(got[1].error().message(), c.text_message ? c.text_message : c.message);
    // Only the text reader gives a position. Lines count from 1, so any error with a position has
    // a line above 0.
    EXPECT_GT(got[1].error().line(), 0u);
  }
}

TEST(UnitEnum, ReadsWireNamesExactly) {
  // An object holding one wire name with a null value is accepted the same way as the bare string.
  for (const auto& [text, index] : {std::pair{R"("binary")", 0}, std::pair{R"("base64+zstd")", 1},
                                    std::pair{R"({"base64+zstd":null})", 1}}) {
    SCOPED_TRACE(text);
    for (const auto& got : both<probe::Encoding>(text)) {
      ASSERT_TRUE(got) << got.error().display();
      EXPECT_EQ(got->index, static_cast<std::size_t>(index));
    }
  }
  for (const auto& [text, message] :
       {std::pair{R"("Binary")", "unknown variant `Binary`, expected `binary` or `base64+zstd`"},
        std::pair{R"({"binary":null,"x":null})",
                  "invalid value: map, expected map with a single key"},
        std::pair{"[]", "invalid type: sequence, expected string or map"}}) {
    SCOPED_TRACE(text);
    for (const auto& got : both<probe::Encoding>(text)) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message(), message);
    }
  }
}

TEST(UntaggedUnion, TakesTheFirstAlternativeThatReads) {
  // [1] also reads as a Point, so it stays in alternative 0. ["a","binary"] below fails as a Point
  // and falls through to the pair.
  for (const char* text : {R"({"x":1})", "[1]"}) {
    for (const auto& got : both<probe::Either>(text)) {
      ASSERT_TRUE(got) << got.error().display();
      ASSERT_EQ(got->v.index(), 0u);
      EXPECT_EQ(std::get<0>(got->v).x, 1);
    }
  }
  for (const auto& got : both<probe::Either>(R"(["a","binary"])")) {
    ASSERT_TRUE(got) << got.error().display();
    ASSERT_EQ(got->v.index(), 1u);
    EXPECT_EQ(std::get<1>(got->v).first, "a");
  }
}

TEST(UntaggedUnion, ReportsOnlyItsOwnMessageWhenNothingFits) {
  const char* text = "\n  [\"a\",\"Binary\"]";
  const auto got = both<probe::Either>(text);
  ASSERT_FALSE(got[0]);
  EXPECT_EQ(got[0].error(),
            tolvik::json::Error("data did not match any variant of untagged enum Either"));
  ASSERT_FALSE(got[1]);
  EXPECT_EQ(got[1].error(),
            tolvik::json::Error("data did not match any variant of untagged enum Either", 2, 3));
  // A syntax error in the text is reported as it is, not replaced by the untagged message.
  auto broken = from_text<probe::Either>(R"({"x":1)");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message(), "EOF while parsing an object");
}

}  // namespace
