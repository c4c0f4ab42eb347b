/*
 * Tests how command-line values and environment variables become a Config. parse builds a Command
 * whose environment lookup reads a map, then calls try_parse. Success yields the Config; otherwise
 * a Stop carries error or help text with a kind and an exit status. The helpers give a baseline
 * environment with every required variable, the Config it should produce, and thirteen positional
 * values. Cases add, remove or override entries and compare the result field by field. Error and
 * help text are also checked for the usage line and for leaked environment values.
 */
#include "src/config.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tolvik::config {
// Readable failure output.
void PrintTo(const Config& c, std::ostream* os) {
  *os << fmt::format("{{{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, [{}]}}",
                     c.orvane_rpc_url, c.solana_rpc_url, c.svm_keeper_keypair, c.sui_rpc_url,
                     c.sui_keeper_keypair, c.abi_file_root_dir, c.evm_bank_impl_contract_address,
                     c.evm_keeper_keypair, c.sui_bank, c.sui_bank_owner_cap, c.sui_package_id,
                     c.sui_one_time_witness, c.discord_url, fmt::join(c.evm_rpc_urls, "|"));
}
}  // namespace tolvik::config

using ::testing::HasSubstr;
using ::testing::Not;
using tolvik::config::Command;
using tolvik::config::Config;
using tolvik::config::kArguments;
using tolvik::config::Stop;

namespace {

using Env = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

// The thirteen required variables, each set to "val=" and its own name.
Env required_env() {
  Env env;
  // Built from kArguments, so the map follows that table. A value such as "val=SUI_BANK" shows
  // which variable it came from, and its "val=" prefix lets the error and help tests spot leaks.
  for (const auto& a : kArguments) {
    if (a.required) env[std::string(a.value_name)] = "val=" + std::string(a.value_name);
  }
  return env;
}

// The Config expected from required_env alone: each field holds its variable's value and
// evm_rpc_urls stays empty.
Config from_required_env() {
  Config c;
  c.orvane_rpc_url = "val=ORVANE_RPC_URL";
  c.solana_rpc_url = "val=SOLANA_RPC_URL";
  c.svm_keeper_keypair = "val=SVM_KEEPER_KEYPAIR";
  c.sui_rpc_url = "val=SUI_RPC_URL";
  c.sui_keeper_keypair = "val=SUI_KEEPER_KEYPAIR";
  c.abi_file_root_dir = "val=ABI_FILE_ROOT_DIR";
  c.evm_bank_impl_contract_address = "val=EVM_BANK_IMPL_CONTRACT_ADDRESS";
  c.evm_keeper_keypair = "val=EVM_KEEPER_KEYPAIR";
  c.sui_bank = "val=SUI_BANK";
  c.sui_bank_owner_cap = "val=SUI_BANK_OWNER_CAP";
  c.sui_package_id = "val=SUI_PACKAGE_ID";
  c.sui_one_time_witness = "val=SUI_ONE_TIME_WITNESS";
  c.discord_url = "val=DISCORD_URL";
  return c;
}

// Thirteen command-line values "c1".."c13".
Args thirteen_args() {
  Args a;
  // Values c1 to c13, one per required field in field order.
  for (int i = 1; i <= 13; ++i) a.push_back(fmt::format("c{}", i));
  return a;
}

std::expected<Config, Stop> parse(const Env& env, const Args& args) {
  const auto command =
      Command::with_environment([&](std::string_view name) -> std::optional<std::string> {
        auto it = env.find(std::string(name));
        return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
      });
  return command.try_parse("tolvik", args);
}

// Both helpers take the map by value, so calls can nest and the original stays unchanged.
Env with(Env env, const std::string& key, const std::string& value) {
  env[key] = value;
  return env;
}
Env without(Env env, const std::string& key) {
  env.erase(key);
  return env;
}

}  // namespace

TEST(Config, ResolvesCommandLineFirstThenEnvironment) {
  struct Case {
    const char* name;
    Env env;
    Args args;
    std::function<void(Config&)> expect;  // applied to the values of `from_required_env`
  };
  const Case cases[] = {
      {"all fourteen from the environment",
       with(required_env(), "EVM_RPC_URLS", "1;http://a|2;http://b"),
       {},
       [](Config& c) {
         // The list variable is split on '|' only; the semicolon stays inside each item.
         c.evm_rpc_urls = {"1;http://a", "2;http://b"};
       }},
      {"list absent is empty", required_env(), {}, [](Config&) {}},
      {"empty list variable gives one empty item",
       with(required_env(), "EVM_RPC_URLS", ""),
       {},
       [](Config& c) { c.evm_rpc_urls = {""}; }},
      {"empty items stay",
       with(required_env(), "EVM_RPC_URLS", "|a||b|"),
       {},
       [](Config& c) {
         // Splitting "|a||b|" keeps the empty text before the first bar, between the two bars and
         // after the last, giving five items.
         c.evm_rpc_urls = {"", "a", "", "b", ""};
       }},
      {"an empty variable is a value",
       with(required_env(), "DISCORD_URL", ""),
       {},
       [](Config& c) { c.discord_url = ""; }},
      {"one command-line value is always the first field",
       required_env(),
       {"x|y;z"},
       [](Config& c) { c.orvane_rpc_url = "x|y;z"; }},
      {"an empty command-line value is a value",
       required_env(),
       {""},
       [](Config& c) { c.orvane_rpc_url = ""; }},
      {"earlier values on the command line, the rest from the environment",
       without(without(required_env(), "ORVANE_RPC_URL"), "SOLANA_RPC_URL"),
       {"c1", "c2"},
       [](Config& c) {
         // Positional values fill fields from the first one on, so two values stand in for the
         // first two variables, which are absent here.
         c.orvane_rpc_url = "c1";
         c.solana_rpc_url = "c2";
       }},
      {"command-line list values replace the environment's and are each split",
       with(required_env(), "EVM_RPC_URLS", "from-env"),
       [] {
         // Values past the thirteenth are list items, each split on '|', and together they replace
         // the environment's list: 1;u|2;v and 3;w give three items.
         auto a = thirteen_args();
         a.push_back("1;u|2;v");
         a.push_back("3;w");
         return a;
       }(),
       [](Config& c) {
         c = Config{"c1", "c2", "c3",  "c4",  "c5",  "c6",  "c7",
                    "c8", "c9", "c10", "c11", "c12", "c13", {"1;u", "2;v", "3;w"}};
       }},
      {"thirteen command-line values keep the environment's list",
       with(Env{}, "EVM_RPC_URLS", "e1|e2"), thirteen_args(),
       [](Config& c) {
         // With all thirteen fields given on the command line, no required variable is read, so
         // the environment needs to hold only the list.
         c = Config{"c1", "c2", "c3",  "c4",  "c5",  "c6",  "c7",
                    "c8", "c9", "c10", "c11", "c12", "c13", {"e1", "e2"}};
       }},
      {"a command-line value hides a non-UTF-8 variable",
       with(required_env(), "ORVANE_RPC_URL", "\xff"),
       {"ok"},
       [](Config& c) { c.orvane_rpc_url = "ok"; }},
  };
  // Each case starts from from_required_env and applies only its own changes before comparing.
  for (const auto& c : cases) {
    const auto got = parse(c.env, c.args);
    ASSERT_TRUE(got.has_value()) << c.name << "\n" << got.error().text;
    Config want = from_required_env();
    c.expect(want);
    EXPECT_EQ(*got, want) << c.name;
  }
}

TEST(Config, ReportsConfigurationErrorsWithUsageAndHint) {
  struct Case {
    const char* name;
    Env env;
    Args args;
    std::string message;  // the first line
  };
  const Case cases[] = {
      {"missing values, by value name in field order",
       without(without(required_env(), "DISCORD_URL"), "SUI_RPC_URL"),
       {},
       "error: the following required arguments were not provided:\n  <SUI_RPC_URL>\n  "
       "<DISCORD_URL>\n\n"},
      {"a short option", required_env(), {"-x"}, "error: unexpected argument '-x' found\n"},
      {"a long option after values",
       required_env(),
       {"a", "--verbose"},
       "error: unexpected argument '--verbose' found\n"},
      {"an option before a help request",
       required_env(),
       {"-x", "--help"},
       "error: unexpected argument '-x' found\n"},
      {"a non-UTF-8 argument",
       required_env(),
       {"ok", "\xc3\x28"},
       "error: invalid UTF-8 was detected in one or more arguments\n"},
      {"a non-UTF-8 variable is named, not shown",
       with(required_env(), "SUI_KEEPER_KEYPAIR", "key\xed\xa0\x80"),
       {},
       "error: invalid UTF-8 was detected in SUI_KEEPER_KEYPAIR\n"},
  };
  // Every error stops with kind Error and exit status 2. Its text starts with the message, holds
  // the usage line on a line of its own, and ends with the help hint. Missing values come out as
  // SUI_RPC_URL then DISCORD_URL, the field order rather than the order of removal.
  for (const auto& c : cases) {
    const auto got = parse(c.env, c.args);
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(got.error().kind, Stop::Kind::Error) << c.name;
    EXPECT_EQ(got.error().exit_status(), 2) << c.name;
    const std::string& text = got.error().text;
    EXPECT_TRUE(text.starts_with(c.message)) << c.name << "\n" << text;
    EXPECT_THAT(text, HasSubstr("\n" + Command::usage("tolvik") + "\n")) << c.name;
    EXPECT_TRUE(text.ends_with("\nFor more information, try '--help'.\n")) << c.name;
    EXPECT_THAT(text, Not(HasSubstr("val="))) << c.name << ": an environment value leaked";
    // The non-UTF-8 value begins with "key", so this check catches it being echoed; the error
    // names the variable only.
    EXPECT_THAT(text, Not(HasSubstr("key"))) << c.name << ": an environment value leaked";
  }
}

TEST(Config, HelpListsEveryValueWithItsVariableButNoValue) {
  Env env = required_env();
  env["SUI_KEEPER_KEYPAIR"] = "suiprivkey1secret";
  env["EVM_RPC_URLS"] = "1;http://evm.secret";
  // In the third list the help request comes before the bad option and help wins. In the error
  // test "-x" before "--help" gives an error, so in these cases the earlier of the two decides.
  for (const Args& args : {Args{"-h"}, Args{"--help"}, Args{"a", "b", "--help", "-x"}}) {
    const auto got = parse(env, args);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, Stop::Kind::Help);
    // Help is also a Stop, but with exit status 0.
    EXPECT_EQ(got.error().exit_status(), 0);
    const std::string& help = got.error().text;
    EXPECT_TRUE(help.starts_with("Usage: tolvik <ORVANE_RPC_URL> <SOLANA_RPC_URL> ")) << help;
    for (const auto& a : kArguments) {
      // Every argument, required or not, is listed with the variable it falls back to.
      EXPECT_THAT(help, HasSubstr(fmt::format("[env: {}]\n", a.value_name)));
    }
    // Values set in the environment, including the keypair and the list, are never shown in help.
    EXPECT_THAT(help, Not(HasSubstr("secret")));
    EXPECT_THAT(help, Not(HasSubstr("val=")));
  }
}

TEST(Config, NamesTheProgramAsStarted) {
  // With no variables set, the unknown option still produces an error whose usage line uses the
  // name passed to try_parse.
  const auto command = Command::with_environment([](std::string_view) { return std::nullopt; });
  const auto got = command.try_parse("keeper-7", Args{"-q"});
  ASSERT_FALSE(got.has_value());
  EXPECT_THAT(got.error().text, HasSubstr("\nUsage: keeper-7 <ORVANE_RPC_URL> "));
}

TEST(Config, ChecksUtf8Strictly) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xc2\xb5s \xe2\x82\xac \xf0\x9f\x98\x80", true},  // µ, €, an emoji
      {"\xf4\x8f\xbf\xbf", true},                         // U+10FFFF
      {"\x80", false},                                    // lone continuation byte
      {"\xc0\xaf", false},                                // overlong '/'
      {"\xe0\x80\xaf", false},                            // overlong, three bytes
      {"\xed\xa0\x80", false},                            // surrogate U+D800
      {"\xf4\x90\x80\x80", false},                        // above U+10FFFF
      {"\xe2\x82", false},                                // truncated
      {"\xe2\x28\xa1", false},                            // bad continuation
  };
  // The string itself, raw bytes included, labels a failure.
  for (const auto& c : cases) EXPECT_EQ(tolvik::config::is_utf8(c.text), c.valid) << c.text;
}
