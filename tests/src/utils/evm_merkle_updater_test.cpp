/*
 * Tests EvmMerkleUpdater::create, which takes a list of "<chain id>;<url>" items, a keeper key, an
 * ABI directory, a bank address and a channel sender, and returns an updater or an Error with
 * display and debug texts. The tests pin the order of its work: the chain list is read first, then
 * the ABI directory is logged and bank_impl.json is read, and the key only after the file. The
 * fixture gives each test its own directory and builds through a helper whose channel receiver
 * goes out of scope when the helper returns. Only the last test keeps a receiver, to see what the
 * updater's sender queued and the channel's end once the updater is gone.
 */
#include "src/utils/evm_merkle_updater.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "platform/log/log.hpp"

namespace tolvik::utils::evm_merkle_updater {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The log target that the updater's records carry; a log test compares it with the record's
// target.
constexpr std::string_view kTarget = "tolvik::utils::evm_merkle_updater";
// Secret key and address of the vector set; the key text must never show.
constexpr std::string_view kKey =
    "4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318";
constexpr std::string_view kAddress = "0x2c7536e3605d9c16a7a3d7b1898e529396a65c23";

// Reads the whole file as bytes; a path that cannot be opened gives an empty string, since the
// failed stream yields no characters.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A fresh directory per test, holding bank_impl.json when asked to.
class EvmWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name make the path unique to the run and the test; remove_all
    // first clears a directory left by a run that never reached TearDown.
    dir_ = fs::temp_directory_path() /
           ("evm_writer_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write_abi(std::string_view content) const {
    std::ofstream(dir_ / "bank_impl.json", std::ios::binary) << content;
  }
  // Copies the vector set's ERC1967Proxy ABI in as bank_impl.json; the first test expects eight
  // items from it.
  void write_real_abi() const {
    write_abi(slurp(fs::path(TOLVIK_VECTORS_DIR) / "evm" / "abi" / "ERC1967Proxy.json"));
  }

  // Each call makes a fresh channel; dir defaults to the fixture directory, so tests can pass
  // other spellings of it.
  std::expected<EvmMerkleUpdater, Error> create(const std::vector<std::string>& urls,
                                                std::string_view key = kKey,
                                                std::optional<std::string> dir = std::nullopt) {
    auto [sender, receiver] = async::Channel::make();
    return EvmMerkleUpdater::create(urls, key, dir.value_or(dir_.string()), "bank-address",
                                    std::move(sender));
  }

  // Keyed by chain id in an ordered map, so the comparison holds whatever the order of the list.
  static std::map<std::uint32_t, std::string> urls_of(const EvmMerkleUpdater& writer) {
    std::map<std::uint32_t, std::string> out;
    for (const auto& [id, transport] : writer.transports()) {
      out.emplace(id, std::string(transport.url().buffer()));
    }
    return out;
  }

  fs::path dir_;
};

TEST_F(EvmWriter, builds_from_a_valid_configuration) {
  write_real_abi();
  const auto writer = create({"1;https://rpc.example/v3/token", "8453;http://127.0.0.1:8545"});
  ASSERT_TRUE(writer.has_value()) << writer.error().debug();
  EXPECT_EQ(urls_of(*writer),
            (std::map<std::uint32_t, std::string>{{1, "https://rpc.example/v3/token"},
                                                  {8453, "http://127.0.0.1:8545"}}));
  EXPECT_EQ(evm::address_text(writer->keeper_address()), kAddress);
  EXPECT_EQ(writer->keeper_keypair(), kKey);
  // The bank address comes back as the text given, even though it is not an address.
  EXPECT_EQ(writer->bank_impl_contract_address(), "bank-address");  // never parsed
  EXPECT_EQ(writer->bank_abi().items.size(), 8u);
}

TEST_F(EvmWriter, reads_the_chain_list) {
  write_real_abi();
  using Map = std::map<std::uint32_t, std::string>;
  struct Case {
    std::vector<std::string> urls;
    Map want;
    const char* why;
  };
  // An empty item is skipped; a later duplicate id replaces an earlier one, and "+5", "5" and
  // "005" are one id; ids run from 0 to 4294967295, the largest 32-bit value; any part after a
  // third ';' is dropped while the URL's path and query are kept.
  const Case cases[] = {
      {{}, {}, "no chains: the ABI and key are still read"},
      {{""}, {}, "an empty value gives one empty item"},
      {{"1;http://a", "", "2;http://b"}, {{1, "http://a"}, {2, "http://b"}}, "\"||\" skips"},
      {{"1;http://a", "1;http://b"}, {{1, "http://b"}}, "later duplicate replaces"},
      {{"+5;http://a", "5;http://b"}, {{5, "http://b"}}, "+5 and 5 are one chain"},
      {{"+5;http://a"}, {{5, "http://a"}}, "leading plus"},
      {{"0;http://a"}, {{0, "http://a"}}, "chain id 0"},
      {{"007;http://a"}, {{7, "http://a"}}, "leading zeros"},
      {{"4294967295;http://a"}, {{4294967295u, "http://a"}}, "largest chain id"},
      {{"5;http://a;third;fourth"}, {{5, "http://a"}}, "parts after the URL are ignored"},
      {{"5;http://a/v1?key=1"}, {{5, "http://a/v1?key=1"}}, "path and query kept"},
  };
  for (const auto& c : cases) {
    const auto writer = create(c.urls);
    ASSERT_TRUE(writer.has_value()) << c.why << ": " << writer.error().debug();
    EXPECT_EQ(urls_of(*writer), c.want) << c.why;
  }
}

TEST_F(EvmWriter, fails_on_a_malformed_chain_item) {
  write_real_abi();
  // Every bad chain id gives this same suffix after the quoted id.
  const std::string bad_id = " in evm_rpc_urls: expected a decimal unsigned 32-bit number";
  struct Case {
    std::vector<std::string> urls;
    std::string message;
  };
  const Case cases[] = {
      {{"-5;u"}, "invalid chain id \"-5\"" + bad_id},
      {{"0x5;u"}, "invalid chain id \"0x5\"" + bad_id},
      {{" 5;u"}, "invalid chain id \" 5\"" + bad_id},
      {{"5 ;u"}, "invalid chain id \"5 \"" + bad_id},
      {{"4294967296;u"}, "invalid chain id \"4294967296\"" + bad_id},
      {{"99999999999999999999;u"}, "invalid chain id \"99999999999999999999\"" + bad_id},
      {{"+;u"}, "invalid chain id \"+\"" + bad_id},
      {{"++5;u"}, "invalid chain id \"++5\"" + bad_id},
      {{";http://a"}, "invalid chain id \"\"" + bad_id},
      {{"http://a"}, "invalid chain id \"http://a\"" + bad_id},
      {{"5"}, "evm_rpc_urls item \"5\" has no URL: expected <chain id>;<url>"},
      {{"5;"}, "cannot create the JSON-RPC transport of chain 5: invalid URL: empty"},
      {{"5;;http://a"}, "cannot create the JSON-RPC transport of chain 5: invalid URL: empty"},
      {{"5;localhost"},
       "cannot create the JSON-RPC transport of chain 5: invalid URL: relative URL without a base"},
      {{"5;http://a b"},
       "cannot create the JSON-RPC transport of chain 5: invalid URL: invalid URL syntax"},
      {{"5;http://"}, "cannot create the JSON-RPC transport of chain 5: invalid URL: empty host"},
      // The first failing item ends the list; the later one is not looked at.
      {{"1;http://a", "x;u", "5"}, "invalid chain id \"x\"" + bad_id},
  };
  for (const auto& c : cases) {
    // A fresh capture per case; no Info record means the list failed before the ABI directory was
    // logged.
    const log::Capture capture;
    const auto writer = create(c.urls);
    ASSERT_FALSE(writer.has_value()) << c.urls.back();
    EXPECT_EQ(writer.error().display(), c.message);
    EXPECT_TRUE(capture.messages(log::Level::Info).empty()) << "the list is read before the ABI";
  }
}

TEST_F(EvmWriter, logs_the_abi_directory_before_opening_the_file) {
  const log::Capture capture;
  // No bank_impl.json is written, so create fails, but only after logging one Info record.
  const auto writer = create({});  // no bank_impl.json
  ASSERT_FALSE(writer.has_value());
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Info);
  EXPECT_EQ(records[0].target, kTarget);
  // The directory appears as it was passed, not normalised.
  EXPECT_EQ(records[0].message, "abi file root dir: " + dir_.string());
}

TEST_F(EvmWriter, fails_on_a_missing_unreadable_or_malformed_abi_file) {
  const std::string path = (dir_ / "bank_impl.json").string();
  const std::string prefix = "cannot read the ABI file \"" + path + "\": ";
  struct Case {
    std::optional<std::string> content;  // nullopt: no file; "<dir>": a directory in its place
    std::string message;
  };
  // A missing file fails at open, while a directory in its place opens and fails on read; both
  // give the system's error text and errno. The remaining cases fail after the read: an empty
  // file, an object where an array is expected, an unknown type with the path to its field, and
  // text after the array.
  const Case cases[] = {
      {std::nullopt,
       "cannot open the ABI file \"" + path + "\": No such file or directory (os error 2)"},
      {"<dir>", prefix + "Is a directory (os error 21)"},
      {"", prefix + "JSON syntax error: incomplete JSON at line 1 column 1"},
      {R"({"abi":[]})", prefix + "expected a JSON array of ABI entries, found an object"},
      {R"([{"type":"function","name":"f","inputs":[{"name":"x","type":"uint7"}]}])",
       prefix + "invalid type text \"uint7\" at [0].inputs[0].type"},
      {"[]\n]", prefix + "trailing characters at line 2 column 1"},
  };
  for (const auto& c : cases) {
    // Clears whatever the previous case left there, file or directory.
    fs::remove_all(dir_ / "bank_impl.json");
    if (c.content == "<dir>") {
      fs::create_directory(dir_ / "bank_impl.json");
    } else if (c.content) {
      write_abi(*c.content);
    }
    // An invalid key too: the file is read first, so its failure is the one reported.
    const auto writer = create({"1;http://a"}, "00");
    ASSERT_FALSE(writer.has_value());
    EXPECT_EQ(writer.error().display(), c.message);
  }
}

// The path is the directory text, a '/' and the file name: a trailing slash gives a double slash,
// which the open accepts and the error quotes unchanged.
TEST_F(EvmWriter, joins_the_directory_and_file_name_without_normalising) {
  write_real_abi();
  EXPECT_TRUE(create({}, kKey, dir_.string() + "/").has_value());

  const auto missing = create({}, kKey, dir_.string() + "/nowhere/");
  ASSERT_FALSE(missing.has_value());
  EXPECT_THAT(missing.error().display(),
              HasSubstr('"' + dir_.string() + "/nowhere//bank_impl.json\""));
}

// Each "valid" entry of keeper_keys.json gives a secret key and the address that must be derived
// from it.
TEST_F(EvmWriter, derives_the_keeper_address_of_every_vector_key) {
  write_real_abi();
  const auto keys =
      boost::json::parse(slurp(fs::path(TOLVIK_VECTORS_DIR) / "evm" / "keeper_keys.json"));
  for (const auto& v : keys.at("valid").as_array()) {
    const auto writer = create({}, v.at("secret_key").as_string());
    ASSERT_TRUE(writer.has_value()) << writer.error().debug();
    EXPECT_EQ(evm::hex(writer->keeper_address()), v.at("address").as_string());
  }
}

// Every failure, the invalid keys above all, names its cause and never the key.
TEST_F(EvmWriter, never_shows_the_key_in_an_error_or_log) {
  write_real_abi();
  const auto keys =
      boost::json::parse(slurp(fs::path(TOLVIK_VECTORS_DIR) / "evm" / "keeper_keys.json"));
  // Each invalid key must fail with "invalid evm_keeper_keypair: " and must not appear in the
  // debug text or in any log record.
  for (const auto& v : keys.at("invalid").as_array()) {
    const std::string key(v.at("secret_key").as_string());
    const log::Capture capture;
    const auto writer = create({}, key);
    ASSERT_FALSE(writer.has_value()) << v.at("why").as_string();
    EXPECT_THAT(writer.error().display(), HasSubstr("invalid evm_keeper_keypair: "));
    // An empty key is found at position 0 of any text, so the checks for it are skipped.
    if (key.empty()) continue;
    EXPECT_EQ(writer.error().debug().find(key), std::string::npos);
    for (const auto& r : capture.records()) EXPECT_EQ(r.message.find(key), std::string::npos);
  }

  // The list fails while the key is valid; the key must not appear in these errors either.
  const std::vector<std::vector<std::string>> bad_lists = {{"x;u"}, {"5"}, {"5;"}};
  for (const auto& urls : bad_lists) {
    const auto writer = create(urls);
    ASSERT_FALSE(writer.has_value());
    EXPECT_EQ(writer.error().debug().find(kKey), std::string::npos);
  }
}

TEST_F(EvmWriter, holds_the_queue_open_until_released) {
  write_real_abi();
  auto [sender, receiver] = async::Channel::make();
  // The optional lets the test destroy the updater at a chosen point.
  std::optional<EvmMerkleUpdater> writer;
  {
    auto built = EvmMerkleUpdater::create({}, kKey, dir_.string(), "b", std::move(sender));
    ASSERT_TRUE(built.has_value());
    // The built updater is moved into the optional, and its sender moves with it.
    writer.emplace(std::move(*built));
  }
  // The send succeeds while the updater still holds the sender.
  ASSERT_TRUE(writer->notification_sender().send("held").has_value());
  writer.reset();  // releases the last sender

  boost::asio::io_context io;
  std::vector<std::optional<std::vector<std::string>>> batches;
  boost::asio::co_spawn(
      io,
      [&]() -> boost::asio::awaitable<void> {
        // The first call takes the queued message; the second finds the queue empty and every
        // sender gone and gives nullopt, so the coroutine ends and io.run returns.
        batches.push_back(co_await receiver.recv_many(100));
        batches.push_back(co_await receiver.recv_many(100));
      },
      boost::asio::detached);
  io.run();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0], std::vector<std::string>{"held"});
  EXPECT_EQ(batches[1], std::nullopt);
}

}  // namespace
}  // namespace tolvik::utils::evm_merkle_updater
