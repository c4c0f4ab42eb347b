#include "platform/dotenv/dotenv.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tolvik::dotenv::Entry;

namespace {

struct Parsed {
  std::vector<std::pair<std::string, std::string>> entries;
  std::optional<std::size_t> error_line;
};

// Parses with an environment in which `env` is set; entries go into that environment
// without overriding it, as the loader does.
Parsed parse(std::string_view text, std::map<std::string, std::string> env = {}) {
  Parsed out;
  const tolvik::dotenv::Lookup lookup = [&](std::string_view name) -> std::optional<std::string> {
    auto it = env.find(std::string(name));
    return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  auto r = tolvik::dotenv::parse(text, lookup, [&](Entry e) {
    env.emplace(e.key, e.value);
    out.entries.emplace_back(std::move(e.key), std::move(e.value));
  });
  if (!r) out.error_line = r.error().line;
  return out;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

struct Case {
  const char* name;
  std::string_view text;
  Entries expected;
};

}  // namespace

TEST(Dotenv, ReadsEntriesInEverySyntax) {
  const Case cases[] = {
      {"plain lines, comments and blank lines",
       "# head\n\nA=1\n  B = two words  \n",
       {{"A", "1"}, {"B", "two words"}}},
      {"export prefix and key characters",
       "export K_1.x=v\nexport=3\n",
       {{"K_1.x", "v"}, {"export", "3"}}},
      {"empty values", "A=\nB=''\nC=\"\"  # none\n", {{"A", ""}, {"B", ""}, {"C", ""}}},
      {"comment needs a blank before '#'",
       "A=x#y\nB=x #y\nC= #y\n",
       {{"A", "x#y"}, {"B", "x"}, {"C", ""}}},
      {"single quotes are literal", "A='$HOME \\n # x'\n", {{"A", "$HOME \\n # x"}}},
      {"double-quote escapes", R"(A="q\"b\\s\$x\n\t\w")", {{"A", "q\"b\\s$x\n\t\\w"}}},
      {"unquoted backslash takes the next character", "A=a\\ \\#b\\$c\n", {{"A", "a #b$c"}}},
      {"pieces join", "A=\"x y\"'z'w\n", {{"A", "x yzw"}}},
      {"quoted value spans lines", "A=\"l1\nl2\"\nB=2\n", {{"A", "l1\nl2"}, {"B", "2"}}},
      {"CRLF line ends", "A=1\r\nB=\"2\"\r\n", {{"A", "1"}, {"B", "2"}}},
      {"last line without line break", "A=1", {{"A", "1"}}},
  };
  for (const auto& c : cases) {
    const auto p = parse(c.text);
    EXPECT_EQ(p.entries, c.expected) << c.name;
    EXPECT_EQ(p.error_line, std::nullopt) << c.name;
  }
}

TEST(Dotenv, SubstitutesVariablesOutsideSingleQuotes) {
  const std::map<std::string, std::string> env{{"HOST", "h"}, {"PRESET", "env"}};
  const Case cases[] = {
      {"both forms", "A=$HOST:${HOST}x\n", {{"A", "h:hx"}}},
      {"inside double quotes", "A=\"<$HOST>\"\n", {{"A", "<h>"}}},
      {"unset gives empty", "A=[$NOPE]\n", {{"A", "[]"}}},
      {"lone dollar stays", "A=$ 5$\nB=a$-b\n", {{"A", "$ 5$"}, {"B", "a$-b"}}},
      {"earlier entries are seen", "X=1\nY=${X}2\n", {{"X", "1"}, {"Y", "12"}}},
      // PRESET stays "env" in the environment, so a later reference sees that value.
      {"the environment wins over an earlier entry",
       "PRESET=file\nY=$PRESET\n",
       {{"PRESET", "file"}, {"Y", "env"}}},
  };
  for (const auto& c : cases) {
    const auto p = parse(c.text, env);
    EXPECT_EQ(p.entries, c.expected) << c.name;
    EXPECT_EQ(p.error_line, std::nullopt) << c.name;
  }
}

TEST(Dotenv, StopsAtTheFirstMalformedLineKeepingEarlierEntries) {
  struct Bad {
    const char* name;
    std::string_view text;
    Entries before;
    std::size_t line;
  };
  using namespace std::string_view_literals;
  const Bad cases[] = {
      {"no '='", "A=1\nB=2\nJUSTAKEY\nC=3\n", {{"A", "1"}, {"B", "2"}}, 3},
      {"key starts with a digit", "1A=x\n", {}, 1},
      {"key with a blank", "A B=x\n", {}, 1},
      {"missing key", "=x\n", {}, 1},
      {"unclosed double quote", "A=1\nB=\"open\nC=3\n", {{"A", "1"}}, 2},
      {"unclosed single quote", "A='open", {}, 1},
      {"unclosed ${", "A=${HOST\n", {}, 1},
      {"empty ${}", "A=${}\n", {}, 1},
      {"trailing backslash", "A=x\\\nB=1\n", {}, 1},
      {"NUL byte", "A=1\nB=x\0y\n"sv, {{"A", "1"}}, 2},
      {"line numbers count lines inside quotes", "A=\"1\n2\"\n# c\nbad\n", {{"A", "1\n2"}}, 4},
  };
  for (const auto& c : cases) {
    const auto p = parse(c.text);
    EXPECT_EQ(p.entries, c.before) << c.name;
    EXPECT_EQ(p.error_line, c.line) << c.name;
  }
}

class DotenvFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tolvik-dotenv-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "a" / "b");
    old_cwd_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
  }
  void write(const fs::path& p, std::string_view text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path root_;
  fs::path old_cwd_;
};

TEST_F(DotenvFiles, FindsTheNearestFileUpwardsAndSkipsDirectoriesNamedEnv) {
  EXPECT_EQ(tolvik::dotenv::find(root_ / "a" / "b"), std::nullopt);
  write(root_ / ".env", "A=1\n");
  fs::create_directory(root_ / "a" / ".env");
  EXPECT_EQ(tolvik::dotenv::find(root_ / "a" / "b"), root_ / ".env");
  write(root_ / "a" / "b" / ".env", "");
  EXPECT_EQ(tolvik::dotenv::find(root_ / "a" / "b"), root_ / "a" / "b" / ".env");
}

TEST_F(DotenvFiles, LoadsParentFileWithoutOverridingAndStopsAtMalformedLine) {
  write(root_ / ".env",
        "TOLVIK_DOTENV_T_PRESET=from-file\n"
        "TOLVIK_DOTENV_T_NEW=${TOLVIK_DOTENV_T_PRESET}-x\n"
        "this line is malformed\n"
        "TOLVIK_DOTENV_T_AFTER=1\n");
  ::setenv("TOLVIK_DOTENV_T_PRESET", "", 1);  // set, though empty: must stay
  ::unsetenv("TOLVIK_DOTENV_T_NEW");
  ::unsetenv("TOLVIK_DOTENV_T_AFTER");
  fs::current_path(root_ / "a" / "b");

  EXPECT_EQ(tolvik::dotenv::load(), root_ / ".env");

  EXPECT_STREQ(std::getenv("TOLVIK_DOTENV_T_PRESET"), "");
  EXPECT_STREQ(std::getenv("TOLVIK_DOTENV_T_NEW"), "-x");
  EXPECT_EQ(std::getenv("TOLVIK_DOTENV_T_AFTER"), nullptr);
}
