// The simulator's .env text reads back, through the keeper's own loader, as
// exactly the values written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dotenv/dotenv.hpp"
#include "testing/sim/chain.hpp"

namespace {

// Parses the text with the keeper's dotenv loader and collects every entry in order. The lookup
// knows HOME and X, so any $HOME or ${X} the writer left open to expansion would come back as
// "/root" or "expanded" and fail the comparison.
std::vector<std::pair<std::string, std::string>> read_back(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::map<std::string, std::string> environment{{"HOME", "/root"}, {"X", "expanded"}};
  const auto lookup = [&](std::string_view name) -> std::optional<std::string> {
    const auto it = environment.find(std::string(name));
    return it == environment.end() ? std::nullopt : std::optional(it->second);
  };
  const auto parsed = tolvik::dotenv::parse(
      text, lookup, [&](tolvik::dotenv::Entry e) { out.emplace_back(e.key, e.value); });
  // The streamed message, with the failing line number, is built only when the parse failed.
  EXPECT_TRUE(parsed.has_value()) << "line " << parsed.error().line << " of\n" << text;
  return out;
}

TEST(EnvFile, ValuesReadBackUnchanged) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {"URL", "http://127.0.0.1:4242/api/webhooks/4242/s3cr3t?a=1&b=2"},
      {"CHAINS", "1;http://127.0.0.1:9/eth|137;http://127.0.0.1:9/polygon"},
      {"EMPTY", ""},
      {"DOLLARS", "$HOME and ${X} stay as written"},
      {"HASH", "value # not a comment"},
      {"QUOTE", "it's"},
      {"MIXED", "it's \"$X\" at C:\\path\\"},
      {"LINES", "first\nsecond $HOME"},
      {"BLANKS", "  padded  "},
  };
  // Comparing whole vectors also checks the order and that no entry was added or dropped.
  EXPECT_EQ(read_back(tolvik::testing::sim::env_file_text(values)), values);
}

}  // namespace
