// The real `tolvik` binary: help, configuration errors and the `.env` file, as the
// operator sees them (exit status, standard output, standard error).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "testing/process/process.hpp"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using tolvik::testing::ProcessOptions;
using tolvik::testing::ProcessResult;

namespace {

// Every variable the help text must name; the help test checks that each one appears in the
// output.
const char* const kEnvNames[] = {"ORVANE_RPC_URL",
                                 "SOLANA_RPC_URL",
                                 "SVM_KEEPER_KEYPAIR",
                                 "SUI_RPC_URL",
                                 "SUI_KEEPER_KEYPAIR",
                                 "ABI_FILE_ROOT_DIR",
                                 "EVM_BANK_IMPL_CONTRACT_ADDRESS",
                                 "EVM_KEEPER_KEYPAIR",
                                 "SUI_BANK",
                                 "SUI_BANK_OWNER_CAP",
                                 "SUI_PACKAGE_ID",
                                 "SUI_ONE_TIME_WITNESS",
                                 "DISCORD_URL",
                                 "EVM_RPC_URLS"};

// Each test gets a fresh directory from mkdtemp and runs the binary in its "work" subdirectory, so
// a .env file written in the fixture directory itself is one in a parent directory.
class TolvikProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tolvik-process-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in tmpl's own buffer, so tmpl then holds the path it
    // created.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ / "work");
  }
  // Removes the whole tree, .env files and the work directory included.
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode writes the text byte for byte, with no line-ending conversion.
  void write_env_file(const fs::path& where, std::string_view text) {
    std::ofstream(where / ".env", std::ios::binary) << text;
  }

  // argv0, when set, is the name the program sees itself started as; each run is limited to 60
  // seconds.
  ProcessResult run(std::vector<std::string> args,
                    std::vector<std::pair<std::string, std::string>> env = {},
                    std::optional<std::string> argv0 = std::nullopt) {
    ProcessOptions o;
    o.argv0 = std::move(argv0);
    o.program = fs::path(TOLVIK_BINARY_DIR) / "src" / "tolvik";
    o.args = std::move(args);
    o.env = std::move(env);
    o.working_directory = dir_ / "work";
    o.time_limit = std::chrono::seconds(60);
    return tolvik::testing::run(o);
  }

  fs::path dir_;
};

}  // namespace

TEST_F(TolvikProcess, HelpGoesToStdoutWithEveryVariableButNoValue) {
  // The keeper keys and the webhook come from the environment and from a .env file.
  write_env_file(dir_ / "work", "DISCORD_URL=https://discord.example/api/webhooks/SECRET-HOOK\n");
  // The keeper keys here and the webhook in the .env file are all marked with "SECRET", so one
  // substring check proves that none of them reaches the help.
  const auto r = run({"--help"}, {{"SUI_KEEPER_KEYPAIR", "suiprivkey1SECRET"},
                                  {"EVM_KEEPER_KEYPAIR", "0xSECRET"},
                                  {"SVM_KEEPER_KEYPAIR", "SECRETSVM"},
                                  {"TOLVIK_LOG", "trace"}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: tolvik <ORVANE_RPC_URL> ")) << r.out;
  for (const char* name : kEnvNames) EXPECT_THAT(r.out, HasSubstr(name));
  EXPECT_THAT(r.out, Not(HasSubstr("SECRET")));
  // TOLVIK_LOG asks for trace, yet the help run writes nothing at all on standard error.
  EXPECT_EQ(r.err, "");

  // The usage names the program by the file name it was started as.
  const auto renamed = run({"-h"}, {}, "/opt/keeper/bin/keeper-7");
  // Only the last component of the path given as argv0 appears in the usage line.
  EXPECT_TRUE(renamed.out.starts_with("Usage: keeper-7 <ORVANE_RPC_URL> ")) << renamed.out;
}

TEST_F(TolvikProcess, ConfigurationErrorsGoToStderrWithStatusTwoAndNoLogLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string first_line;
  };
  const Case cases[] = {
      {"nothing given", {}, "error: the following required arguments were not provided:\n"},
      {"an option that is not help", {"-x"}, "error: unexpected argument '-x' found\n"},
      {"a value that is not UTF-8",
       {"http://a\xff"},
       "error: invalid UTF-8 was detected in one or more arguments\n"},
      {"an option holding terminal codes",
       {"-\x1b[2J\xc2\x9b\xe2\x80\xae\tx"},
       "error: unexpected argument '-\\u{1b}[2J\\u{9b}\\u{202e}\\tx' found\n"},
  };
  for (const auto& c : cases) {
    // A trace filter and a webhook in the environment must still add no log line and no part of
    // the webhook to the error text.
    const auto r = run(c.args, {{"TOLVIK_LOG", "trace"}, {"DISCORD_URL", "https://SECRET-HOOK"}});
    EXPECT_EQ(r.exit_code, 2) << c.name;
    EXPECT_TRUE(r.err.starts_with(c.first_line)) << c.name << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr("\nUsage: tolvik <ORVANE_RPC_URL> ")) << c.name;
    EXPECT_THAT(r.err, HasSubstr("For more information, try '--help'.")) << c.name;
    EXPECT_THAT(r.err, Not(HasSubstr("SECRET"))) << c.name;
    // Errors go to standard error alone; standard output stays empty.
    EXPECT_EQ(r.out, "") << c.name;
  }
}

TEST_F(TolvikProcess, DotenvInAParentDirectoryStopsSilentlyAtItsThirdLine) {
  // The file is in the parent of the working directory. Its third line has no '=', and reading
  // stops there without a notice, so only the first two variables are set and the fourth line is
  // never read.
  write_env_file(dir_,
                 "ORVANE_RPC_URL=http://127.0.0.1:1\n"
                 "SOLANA_RPC_URL='http://127.0.0.1:2'\n"
                 "SVM_KEEPER_KEYPAIR\n"
                 "SUI_RPC_URL=http://127.0.0.1:3\n");
  // No arguments, so every required value must come from the environment or the file.
  const auto r = run({});
  EXPECT_EQ(r.exit_code, 2);
  // The list of missing arguments starts at SVM_KEEPER_KEYPAIR: ORVANE_RPC_URL and SOLANA_RPC_URL,
  // quoted value included, came from the file, while SUI_RPC_URL on the line after the stop did
  // not.
  EXPECT_TRUE(
      r.err.starts_with("error: the following required arguments were not provided:\n"
                        "  <SVM_KEEPER_KEYPAIR>\n"
                        "  <SUI_RPC_URL>\n"
                        "  <SUI_KEEPER_KEYPAIR>\n"))
      << r.err;
}

TEST_F(TolvikProcess, DotenvCanSetTheLogFilterButNeverOverridesTheEnvironment) {
  // A directive that fails to parse gives a notice quoting it on standard error, which shows that
  // the file's value was used.
  write_env_file(dir_ / "work", "TOLVIK_LOG=bad!directive\n");
  const auto from_file = run({"-h"});
  EXPECT_EQ(from_file.exit_code, 0);
  EXPECT_THAT(from_file.err, HasSubstr("bad!directive"));

  // With TOLVIK_LOG in the environment, the file's bad value is never applied, so no notice
  // appears.
  const auto from_env = run({"-h"}, {{"TOLVIK_LOG", "error"}});
  EXPECT_EQ(from_env.exit_code, 0);
  EXPECT_EQ(from_env.err, "");
}

TEST_F(TolvikProcess, ALogFilterNoticeQuotesTheDirectiveEscaped) {
  // The first directive is valid and is not quoted; only the invalid one appears in the notice,
  // with its bytes escaped.
  const auto r = run({"-h"}, {{"TOLVIK_LOG", "info,\x1b[2J\xc2\x9b\xe2\x80\xae"}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "ignoring invalid log filter directive \"\\u{1b}[2J\\u{9b}\\u{202e}\"\n");
}

TEST_F(TolvikProcess, AnErrorOnStandardErrorIsCutAtTheCap) {
  // One argument can be 128 KiB long; escaped, it is three times as long.
  std::string option = "-";
  while (option.size() < 120 * 1024) option += "\xc2\x85";
  const auto r = run({option});
  EXPECT_EQ(r.exit_code, 2);
  // A cut error ends with a note of how many bytes were dropped.
  ASSERT_TRUE(r.err.ends_with(" bytes cut)\n")) << r.err.substr(r.err.size() - 100);
  // The bound allows 64 KiB plus one byte.
  EXPECT_LE(r.err.size(), 64u * 1024 + 1);
  // The text before the cut is kept, escapes included.
  EXPECT_TRUE(r.err.starts_with("error: unexpected argument '-\\u{85}\\u{85}"));
}
