#include "platform/core/debug.hpp"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace dbg = tolvik::debug;

TEST(Debug, QuotesTextsWithEscapes) {
  EXPECT_EQ(dbg::quoted("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(dbg::quoted("l1\nl2\t\r"), R"("l1\nl2\t\r")");
  EXPECT_EQ(dbg::quoted(std::string_view("\0\x1b", 2)), R"("\0\u{1b}")");
  EXPECT_EQ(dbg::quoted("µs 'x'"), "\"µs 'x'\"");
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
