// The real tolvik binary against a simulated Orvane node, Sui node and webhook.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sui/transaction.hpp"
#include "testing/http/server.hpp"
#include "testing/orvane_node/orvane_node.hpp"
#include "testing/process/process.hpp"
#include "testing/sim/chain.hpp"
#include "testing/sui_node/sui_node.hpp"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using tolvik::testing::orvane_node::OrvaneNode;
using tolvik::testing::orvane_node::Script;
using tolvik::testing::sui_node::SuiNode;

constexpr const char* kWebhookPath = tolvik::testing::sim::kWebhookPath;

fs::path fresh_directory() {
  return fs::temp_directory_path() / ("tolvik-e2e-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
}

// One run of the keeper with its three peers.
struct KeeperRun {
  explicit KeeperRun(Script script, std::map<std::string, std::string> overrides = {})
      : chain(std::move(script), fresh_directory()), env(chain.keeper_env()) {
    for (auto& [k, v] : overrides) env[k] = v;
  }
  ~KeeperRun() {
    std::error_code ec;
    fs::remove_all(chain.directory(), ec);
  }

  tolvik::testing::ProcessResult start() {
    tolvik::testing::ProcessOptions o;
    o.program = fs::path(TOLVIK_BINARY_DIR) / "src" / "tolvik";
    o.env.assign(env.begin(), env.end());
    o.working_directory = chain.directory();
    o.time_limit = 60s;
    auto r = tolvik::testing::run(o);
    ended = std::chrono::steady_clock::now();
    check_secrets(r);
    return r;
  }

  std::vector<std::string> chat() const {
    std::vector<std::string> out;
    for (const auto& r : webhook.requests()) {
      EXPECT_EQ(r.target, kWebhookPath);
      const auto body = json::parse(r.body);
      EXPECT_EQ(body.at("username"), "Mainnet Kestrin");
      out.emplace_back(body.at("content").as_string());
    }
    return out;
  }

  // No keeper key and no part of the webhook's path reaches a log line, an
  // error text or the chat.
  void check_secrets(const tolvik::testing::ProcessResult& r) const {
    for (const char* key : {"SUI_KEEPER_KEYPAIR", "EVM_KEEPER_KEYPAIR", "SVM_KEEPER_KEYPAIR"}) {
      const std::string& secret = env.at(key);
      EXPECT_THAT(r.out, Not(HasSubstr(secret))) << key;
      EXPECT_THAT(r.err, Not(HasSubstr(secret))) << key;
      for (const auto& text : chat()) EXPECT_THAT(text, Not(HasSubstr(secret))) << key;
    }
    EXPECT_THAT(r.out, Not(HasSubstr("s3cr3t")));
    EXPECT_THAT(r.err, Not(HasSubstr("s3cr3t")));
    EXPECT_THAT(r.out, Not(HasSubstr("webhooks")));
  }

  tolvik::testing::sim::SimulatedChain chain;
  OrvaneNode& orvane = chain.orvane;
  SuiNode& sui = chain.sui;
  tolvik::test_http::Server& webhook = chain.webhook;
  std::map<std::string, std::string> env;
  std::chrono::steady_clock::time_point ended{};  // when the keeper had ended
};

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::size_t count_prefixed(const std::vector<std::string>& texts, const std::string& prefix) {
  std::size_t n = 0;
  for (const auto& t : texts) n += t.starts_with(prefix);
  return n;
}

// The BCS bytes of the Move call's argument at `position`.
std::vector<std::uint8_t> pure_argument(const tolvik::sui::TransactionData& tx, std::size_t position) {
  const auto& arg = tx.commands.at(0).arguments.at(position);
  return std::get<tolvik::sui::Pure>(tx.inputs.at(arg.index)).bytes;
}

template <std::size_t N>
std::vector<std::uint8_t> bcs_bytes(const std::array<std::uint8_t, N>& b) {
  std::vector<std::uint8_t> out(N + 1, static_cast<std::uint8_t>(N));
  std::copy(b.begin(), b.end(), out.begin() + 1);
  return out;
}

TEST(Service, HandsOneEpochToSuiAfterQuorumAndExits) {
  KeeperRun run(Script{.epoch = 7, .slot_indexes = {40, 10, 31, 40}, .quorum_not_reached = 2, .signers = 5,
                 .leaf_index = (std::uint64_t{1} << 32) + 9});
  const auto r = run.start();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  // The first read only logs; slot 31 does not trigger; 40 does.
  EXPECT_THAT(r.out, HasSubstr("INFO tolvik::processors::orvane_epoch_poller: Current orvane epoch info: "
                               "EpochInfo { epoch: 7, slot_index: 40, "));
  EXPECT_EQ(count(r.out, "New orvane epoch detected: EpochInfo { epoch: 7, slot_index: 40, "), 1u);
  EXPECT_EQ(count(r.out, "WARN tolvik::processors::orvane_epoch_poller: Epoch progressed but quorum not reached. Retrying..."), 2u);
  EXPECT_THAT(r.out, HasSubstr("Time taken for VELKs to reach quorum: "));
  EXPECT_EQ(run.orvane.methods(),
            (std::vector<std::string>{"getEpochInfo", "getEpochInfo", "getEpochInfo", "getEpochInfo",
                                      "getBlsMerkleRootSignatures", "getBlsMerkleRootSignatures",
                                      "getBlsMerkleRootSignatures", "getBlsMerkleProof"}));
  const auto requests = run.orvane.requests();
  EXPECT_EQ(requests.at(4).body,
            R"({"jsonrpc":"2.0","id":1,"method":"getBlsMerkleRootSignatures","params":["7"]})");

  // The Sui node verified and recorded the call with the independently known sums.
  const auto executed = run.sui.executed();
  ASSERT_EQ(executed.size(), 1u) << testing::PrintToString(run.sui.refused());
  const auto& tx = executed[0].tx;
  const auto& call = tx.commands.at(0);
  EXPECT_EQ(call.module, "liquidity_pool");
  EXPECT_EQ(call.function, "update_merkle_root_state");
  const auto& signers = run.orvane.signers();
  EXPECT_EQ(pure_argument(tx, 2), (std::vector<std::uint8_t>{7, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(pure_argument(tx, 3), bcs_bytes(run.orvane.merkle_root()));
  EXPECT_EQ(pure_argument(tx, 4), (std::vector<std::uint8_t>{9, 0, 0, 0}));  // low 32 bits
  std::vector<std::uint8_t> proofs{3};
  for (const auto& h : run.orvane.proof_hashes()) {
    const auto b = bcs_bytes(h);
    proofs.insert(proofs.end(), b.begin(), b.end());
  }
  EXPECT_EQ(pure_argument(tx, 5), proofs);
  EXPECT_EQ(pure_argument(tx, 6), bcs_bytes(signers.aggregate_pubkey));
  EXPECT_EQ(pure_argument(tx, 7), bcs_bytes(signers.aggregate_signature));
  EXPECT_EQ(pure_argument(tx, 8), (std::vector<std::uint8_t>{254}));

  const auto chat = run.chat();
  EXPECT_EQ(count_prefixed(chat, "__**WARNING**__ Orvane epoch progressed to: 7 but quorum not reached. Rpc Response: `"), 2u);
  EXPECT_EQ(count_prefixed(chat, "__**SUI**__"), 1u);
  // Ten seconds pass between the hand-off, which follows the proof request, and the end.
  const auto after_proof_request = run.ended - requests.back().at;
  EXPECT_GE(after_proof_request, 10s);
  EXPECT_LT(after_proof_request, 20s);
}

TEST(Service, GivesUpAfterElevenAttemptsThenTriggersTheSameEpochAgain) {
  KeeperRun run(Script{.epoch = 9, .slot_indexes = {5, 33}, .quorum_not_reached = 6, .other_epoch = 5});
  const auto r = run.start();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out, "New orvane epoch detected: EpochInfo { epoch: 9, slot_index: 33"), 2u);
  EXPECT_EQ(count(r.out, "Epoch progressed but quorum not reached. Retrying..."), 6u);
  EXPECT_EQ(count(r.out, "Bls merkle root signatures' epoch differs from the latest finalized orvane epoch. RETRYING..."), 5u);
  EXPECT_EQ(count(r.out, "ERROR tolvik::processors::orvane_epoch_poller: Failed to update merkle root state after 10 retries"), 1u);
  const auto chat = run.chat();
  EXPECT_EQ(count_prefixed(chat, "__**WARNING**__ Orvane epoch progressed to: 9"), 6u);
  EXPECT_EQ(count_prefixed(chat, "__**WARNING**__ Bls merkle root signatures' epoch differs from the latest finalized orvane epoch. [Latest finalized orvane epoch: 9] [Bls Signature response epoch: 8]"), 5u);
  EXPECT_EQ(count_prefixed(chat, "__**ERROR**__ Failed to update merkle root state after 10 retries. [Abandoning this epoch until scientists have a fix]"), 1u);
  EXPECT_EQ(run.sui.executed().size(), 1u);
}

TEST(Service, UnreachableSourceChainEndsThePollerWithStatusZero) {
  KeeperRun run(Script{}, {{"ORVANE_RPC_URL", "http://127.0.0.1:1/rpc?api-key=k3y"}});
  const auto r = run.start();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("ERROR tolvik: External chain kestrin task exited: "));
  EXPECT_THAT(r.out, Not(HasSubstr("k3y")));
  EXPECT_THAT(r.out, Not(HasSubstr("Current orvane epoch info")));
  EXPECT_TRUE(run.sui.executed().empty());
}

TEST(Service, MalformedKeyInTheSignaturesAnswerEndsThePoller) {
  Script script{.slot_indexes = {1, 32}};
  script.tamper_signatures = [](json::object& payload) {
    payload["bls_pubkeys"].as_array().at(1) = "0OIl";
  };
  KeeperRun run(std::move(script));
  const auto r = run.start();
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("External chain kestrin task exited: invalid BLS public key"));
  EXPECT_TRUE(run.sui.executed().empty());
  // No ten-second wait: the keeper ends as soon as it has read the bad answer.
  const auto requests = run.orvane.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_LT(run.ended - requests.back().at, 10s);
}

TEST(Service, StartUpFailuresExit101WithoutChat) {
  const struct {
    const char* name;
    std::map<std::string, std::string> overrides;
  } cases[] = {
      {"no bank_impl.json", {{"ABI_FILE_ROOT_DIR", "/nonexistent-abi-dir"}}},
      {"Sui node unreachable", {{"SUI_RPC_URL", "http://127.0.0.1:1/"}}},
  };
  for (const auto& c : cases) {
    KeeperRun run(Script{}, c.overrides);
    const auto r = run.start();
    EXPECT_EQ(r.exit_code, 101) << c.name << "\n" << r.out << r.err;
    EXPECT_FALSE(r.err.empty()) << c.name;
    EXPECT_TRUE(run.webhook.requests().empty()) << c.name;
    EXPECT_TRUE(run.orvane.requests().empty()) << c.name;
  }
}

}  // namespace
