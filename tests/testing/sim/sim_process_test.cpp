// The tolvik_sim program: stops when its standard input ends, and its status
// tells whether the Sui node executed the update.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/process/process.hpp"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

tolvik::testing::ProcessResult run_sim(std::vector<std::string> args) {
  tolvik::testing::ProcessOptions o;
  o.program = fs::path(TOLVIK_BINARY_DIR) / "testing" / "sim" / "tolvik_sim";
  o.args = std::move(args);
  return tolvik::testing::run(o);  // standard input is /dev/null: it ends at once
}

TEST(SimProgram, WritesTheConfigurationAndFailsWhenNoUpdateArrives) {
  const auto dir = fs::temp_directory_path() / ("tolvik-sim-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / ".env") << "OLD=1\n";
  fs::permissions(dir / ".env", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  const auto r = run_sim({"--signers", "4", "--quorum-not-reached", "0", "--dir", dir.string()});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("tolvik_sim: ready; configuration in " + (dir / ".env").string()));
  EXPECT_THAT(r.out, HasSubstr("--- 0 chat texts received by the webhook ---"));
  EXPECT_THAT(r.out, HasSubstr("Sui node executed 0 transactions; expected 1"));

  // The .env file holds keys: its owner's alone, also when an older one was there.
  EXPECT_EQ(fs::status(dir / ".env").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream env(dir / ".env");
  const std::string text((std::istreambuf_iterator<char>(env)), {});
  for (const char* name : {"ORVANE_RPC_URL=", "SUI_RPC_URL=", "DISCORD_URL=", "SUI_KEEPER_KEYPAIR=",
                           "ABI_FILE_ROOT_DIR='"}) {
    EXPECT_THAT(text, HasSubstr(name));
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "abi" / "bank_impl.json"));
  fs::remove_all(dir);
}

TEST(SimProgram, HelpPrintsTheUsageAndStartsNothing) {
  for (const char* flag : {"--help", "-h"}) {
    const auto r = run_sim({"--signers", "4", flag});
    EXPECT_EQ(r.exit_code, 0) << flag << r.err;
    EXPECT_TRUE(r.out.starts_with("usage: tolvik_sim [--signers N]")) << flag << r.out;
    EXPECT_THAT(r.out, HasSubstr("--quorum-not-reached K")) << flag;
    EXPECT_THAT(r.out, Not(HasSubstr("ready"))) << flag;
    EXPECT_EQ(r.err, "") << flag;
  }
}

TEST(SimProgram, RefusesBadArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"--signers", "0"}, {"--signers", "12x"}, {"--quorum-not-reached", "11"},
      {"--signers"},      {"--colour", "1"},
  };
  for (const auto& args : cases) {
    const auto r = run_sim(args);
    EXPECT_EQ(r.exit_code, 2) << testing::PrintToString(args) << r.out;
    EXPECT_THAT(r.err, HasSubstr("usage: tolvik_sim")) << testing::PrintToString(args);
    EXPECT_THAT(r.out, Not(HasSubstr("ready"))) << testing::PrintToString(args);
  }
}

}  // namespace
