// The real `tolvik` binary refuses to start on a bad EVM writer configuration:
// exit status 101, the cause on standard error, the keeper key nowhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/process/process.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// A 64-digit hex keeper key that every run passes by default; the bad-key case drops its first
// digit, and each case checks that those remaining 63 digits appear in neither output stream.
constexpr std::string_view kKey =
    "4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";

class EvmWriterProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer of a local
    // string; a null return aborts the test before any path is used.
    std::string tmpl = (fs::temp_directory_path() / "tolvik-evm-writer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "abi");
    // The binary opens bank_impl.json under the ABI root, as the missing-directory error text
    // shows, so a vector ABI is copied in under that name.
    fs::copy_file(fs::path(TOLVIK_VECTORS_DIR) / "evm" / "abi" / "ERC1967Proxy.json",
                  dir_ / "abi" / "bank_impl.json");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every value valid but those given in `env`; nothing listens at the node addresses.
  tolvik::testing::ProcessResult run(std::vector<std::pair<std::string, std::string>> env) const {
    std::vector<std::pair<std::string, std::string>> all = {
        {"ORVANE_RPC_URL", "http://127.0.0.1:1"},
        {"SOLANA_RPC_URL", "http://127.0.0.1:1"},
        {"SVM_KEEPER_KEYPAIR", "svm-key"},
        {"SUI_RPC_URL", "http://127.0.0.1:1"},
        {"SUI_KEEPER_KEYPAIR",
         "suiprivkey1qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"},
        {"ABI_FILE_ROOT_DIR", (dir_ / "abi").string()},
        {"EVM_BANK_IMPL_CONTRACT_ADDRESS", "0x0000000000000000000000000000000000000001"},
        {"EVM_KEEPER_KEYPAIR", std::string(kKey)},
        {"SUI_BANK", "0x1"},
        {"SUI_BANK_OWNER_CAP", "0x2"},
        {"SUI_PACKAGE_ID", "0x3"},
        {"SUI_ONE_TIME_WITNESS", "0x3::pool::POOL"},
        {"DISCORD_URL", "http://127.0.0.1:1/api/webhooks/hook"},
        {"EVM_RPC_URLS", "1;http://127.0.0.1:1"},
        {"TOLVIK_LOG", "info"},
        {"NO_COLOR", "1"},
    };
    // Each override replaces the value of the entry with the same name; a name missing from the
    // defaults is dropped, and of two overrides with one name the later wins.
    for (auto& [name, value] : env) {
      for (auto& entry : all) {
        if (entry.first == name) entry.second = value;
      }
    }
    tolvik::testing::ProcessOptions o;
    o.program = fs::path(TOLVIK_BINARY_DIR) / "src" / "tolvik";
    o.env = std::move(all);
    o.working_directory = dir_;
    // A run that hangs is killed at the limit and reports no exit code, so the status check fails
    // instead of the suite stalling.
    o.time_limit = std::chrono::seconds(30);
    return tolvik::testing::run(o);
  }

  fs::path dir_;
};

TEST_F(EvmWriterProcess, a_bad_writer_configuration_ends_start_up_with_status_101) {
  const std::string short_key(kKey.substr(1));
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    std::string cause;
  };
  // Each case breaks one variable: a second chain entry whose id is not a number, an entry with no
  // URL after the id, an ABI root that does not exist, and a key one digit short.
  const Case cases[] = {
      {{{"EVM_RPC_URLS", "1;http://127.0.0.1:1|x;http://127.0.0.1:2"}}, "invalid chain id \"x\""},
      {{{"EVM_RPC_URLS", "5"}}, "evm_rpc_urls item \"5\" has no URL"},
      {{{"ABI_FILE_ROOT_DIR", (dir_ / "nowhere").string()}},
       "cannot open the ABI file \"" + (dir_ / "nowhere").string() + "/bank_impl.json\""},
      {{{"EVM_KEEPER_KEYPAIR", short_key}}, "invalid evm_keeper_keypair: "},
  };
  for (const auto& c : cases) {
    const auto r = run(c.env);
    EXPECT_EQ(r.exit_code, 101) << c.cause << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.cause));
    EXPECT_THAT(r.err + r.out, Not(HasSubstr(short_key)));
  }
}

// The directory is logged to standard output under the updater's target before the open fails, so
// the start-up trace shows which path was tried.
TEST_F(EvmWriterProcess, names_the_abi_directory_before_failing_to_open_it) {
  const std::string missing = (dir_ / "nowhere").string();
  const auto r = run({{"ABI_FILE_ROOT_DIR", missing}});
  EXPECT_EQ(r.exit_code, 101);
  EXPECT_THAT(r.out, HasSubstr("tolvik::utils::evm_merkle_updater: abi file root dir: " + missing));
}

}  // namespace
