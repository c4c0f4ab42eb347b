#include "platform/core/error.hpp"

#include <gtest/gtest.h>

TEST(Error, DisplayIsOutermostMessageOnly) {
  const tolvik::Error e("outer", {"inner"});
  EXPECT_EQ(e.display(), "outer");
}

TEST(Error, DebugListsCausesNumberedOnlyWhenTwoOrMore) {
  EXPECT_EQ(tolvik::Error("alone").debug(), "alone");
  EXPECT_EQ(tolvik::Error("outer", {"inner"}).debug(), "outer\n\nCaused by:\n    inner");
  EXPECT_EQ(tolvik::Error("outer", {"a", "b"}).debug(),
            "outer\n\nCaused by:\n    0: a\n    1: b");
}

TEST(Error, WrapPutsInnerMessageFirstInChain) {
  const auto e = tolvik::Error::wrap("top", tolvik::Error("mid", {"low"}));
  EXPECT_EQ(e.causes(), (std::vector<std::string>{"mid", "low"}));
}
