#include "platform/json/read.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

namespace probe {
struct Pair {
  std::uint64_t a = 0;
  std::optional<std::uint8_t> b;
};
constexpr auto json_table(const Pair*) {
  using tolvik::json::field;
  return tolvik::json::record<Pair>("Pair", field("a", &Pair::a), field("b", &Pair::b));
}
}  // namespace probe

TEST(Reader, Smoke) {
  auto t = tolvik::json::from_text<probe::Pair>(R"({"a":5,"b":7})");
  ASSERT_TRUE(t) << t.error().display();
  EXPECT_EQ(t->a, 5u);
  auto v = tolvik::json::from_value<probe::Pair>(boost::json::parse("[1, null]"));
  ASSERT_TRUE(v) << v.error().display();
  auto e = tolvik::json::from_text<probe::Pair>(R"({"a":5,"a":7})");
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().display(), "duplicate field `a` at line 1 column 8");
}
