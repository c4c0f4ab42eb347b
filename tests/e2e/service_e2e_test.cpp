// The real tolvik binary against a simulated Orvane node, Sui node and webhook.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/http/client.hpp"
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
  Script script{.epoch = 7, .slot_indexes = {40, 10, 31, 40}, .quorum_not_reached = 2, .signers = 5,
                .leaf_index = (std::uint64_t{1} << 32) + 9};
  // The first answer without a quorum is longer than a chat message may be.
  std::string long_message = "Quorum not reached `@everyone ";
  for (int i = 0; i < 3000; ++i) long_message += "\xc3\xa9";
  script.tamper_body = [&long_message, first = true](const std::string& method,
                                                       std::string& body) mutable {
    if (method != "getBlsMerkleRootSignatures" || !std::exchange(first, false)) return;
    body = json::serialize(json::object{
        {"jsonrpc", "2.0"}, {"error", {{"code", -32000}, {"message", long_message}}}, {"id", 1}});
  };
  KeeperRun run(std::move(script));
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
  const std::string warning = "__**WARNING**__ Orvane epoch progressed to: 7 but quorum not reached. Rpc Response: `";
  EXPECT_EQ(count_prefixed(chat, warning), 2u);
  // The long answer is cut to fit Discord's 2,000 characters: after the 85 of the
  // warning and 51 of the answer's start, 1,862 of the message (its 30 ASCII
  // characters, the backtick written as the 6 of its JSON escape, and 1,827 é of
  // two bytes each), "…" and the backtick. The short answer is quoted whole.
  const std::string cut = warning + R"({"jsonrpc":"2.0","error":{"code":-32000,"message":")" +
                          R"(Quorum not reached \u0060@everyone )" +
                          long_message.substr(30, 2 * 1827) + "\xe2\x80\xa6`";
  const std::string whole = warning + R"({"jsonrpc":"2.0","error":{"code":-32000,"message":"Quorum not reached for epoch 7"},"id":1}`)";
  EXPECT_THAT(chat, testing::Contains(cut));
  EXPECT_THAT(chat, testing::Contains(whole));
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

// The ERROR line is the only sign of this failure (the status is 0), so no log
// filter may hide it: a misspelt level is skipped with a notice, not read as a target.
TEST(Service, UnreachableSourceChainEndsThePollerWithStatusZero) {
  struct Case {
    const char* filter;
    const char* notice;  // on standard error; empty: none
  };
  const Case cases[] = {
      {"info", ""},
      {"warning", "ignoring invalid log filter directive \"warning\"\n"},
  };
  for (const auto& c : cases) {
    KeeperRun run(Script{}, {{"ORVANE_RPC_URL", "http://127.0.0.1:1/rpc?api-key=k3y"},
                             {"TOLVIK_LOG", c.filter}});
    const auto r = run.start();
    EXPECT_EQ(r.exit_code, 0) << c.filter << "\n" << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("ERROR tolvik: External chain kestrin task exited: ")) << c.filter;
    EXPECT_THAT(r.out, Not(HasSubstr("k3y"))) << c.filter;
    EXPECT_THAT(r.out, Not(HasSubstr("Current orvane epoch info"))) << c.filter;
    EXPECT_EQ(r.err, c.notice) << c.filter;
    EXPECT_TRUE(run.sui.executed().empty()) << c.filter;
  }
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

// A failure of the poller is one ERROR line in the chain's debug form. Whatever
// the node sends stays readable there, escaped: no control character reaches
// standard output raw and no node text begins a line of its own.
TEST(Service, PollerFailuresEndInOneErrorChainWithTheNodesTextEscaped) {
  const std::string forged = "2026-01-01T00:00:00.000000Z  INFO tolvik: forged";
  const std::string hostile = "\x1b[2J\x1b[1;31mPWNED\x1b[0m\n" + forged;
  const std::string hostile_shown = R"(\u{1b}[2J\u{1b}[1;31mPWNED\u{1b}[0m\n)" + forged;
  const auto error_answer = [](json::object error) {
    return json::serialize(json::object{{"jsonrpc", "2.0"}, {"error", std::move(error)}, {"id", 1}});
  };
  // The chain of a source-chain client error: its text, then the same text as its cause.
  const auto client_chain = [](const std::string& text) {
    return text + "\n\nCaused by:\n    " + text;
  };
  const auto decoding_chain = [](const std::string& endpoint, const std::string& reader) {
    return "error decoding response body for url (" + endpoint + "): " + reader +
           "\n\nCaused by:\n    " + reader;
  };

  struct Case {
    const char* name;
    std::string method;  // whose answer's body is replaced
    std::string body;
    std::function<void(json::object&)> tamper_signatures;
    std::function<std::string(const std::string& endpoint)> exited;  // the text after "exited: "
  };
  const Case cases[] = {
      {"terminal codes and a forged line in the node's message",
       "getEpochInfo",
       error_answer({{"code", -32000}, {"message", hostile}}),
       nullptr,
       [&](const std::string&) {
         return client_chain("RPC response error -32000: " + hostile_shown + "; ");
       }},
      {"the preflight log list keeps its lines, the node's lines theirs escaped",
       "getEpochInfo",
       error_answer({{"code", -32002},
                     {"message", "Transaction simulation failed"},
                     {"data", {{"logs", json::array{"Program log: a\n" + forged, "b\x1b[2J"}}}}}),
       nullptr,
       [&](const std::string&) {
         return client_chain(
             "RPC response error -32002: Transaction simulation failed; 2 log messages:\n"
             "  Program log: a\\n" + forged + "\n  b\\u{1b}[2J\n");
       }},
      {"a signatures body that is not JSON",
       "getBlsMerkleRootSignatures",
       R"({"jsonrpc":"2.0"} x)",
       nullptr,
       [&](const std::string& endpoint) {
         return decoding_chain(endpoint, "trailing characters at line 1 column 19");
       }},
      {"a proof body with trailing characters",
       "getBlsMerkleProof",
       R"(["2.0",1,[["v",2],[4,[],5]]] x)",
       nullptr,
       [&](const std::string& endpoint) {
         return decoding_chain(endpoint, "trailing characters at line 1 column 30");
       }},
      {"a merkle root holding an escape character",
       "",
       "",
       [](json::object& payload) { payload["merkle_root"] = "\x1b[2J" + std::string(40, '1'); },
       [&](const std::string&) {
         return std::string(
             R"(invalid merkle root: provided string contained invalid character '\u{1b}' at byte 0)");
       }},
  };
  for (const auto& c : cases) {
    Script script{.slot_indexes = {1, 32}};
    script.tamper_signatures = c.tamper_signatures;
    script.tamper_body = [&c](const std::string& method, std::string& body) {
      if (method == c.method) body = c.body;
    };
    KeeperRun run(std::move(script));
    const auto r = run.start();
    EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.out << r.err;
    const std::string endpoint = tolvik::http::Client::redact(run.orvane.url());
    EXPECT_THAT(r.out, HasSubstr("ERROR tolvik: External chain kestrin task exited: " +
                                 c.exited(endpoint) + "\n"))
        << c.name;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << c.name;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_FALSE(line.starts_with("2026-01-01T")) << c.name << ": " << line;
    }
    EXPECT_TRUE(run.sui.executed().empty()) << c.name;
  }
}

// Peers that answer what no honest node would: each fault is reported in one
// line and bounded; the keeper neither hangs nor passes the peer's text on.
TEST(Service, HostilePeersAreBoundedAndReportedOnce) {
  using tolvik::testing::sui_node::Outcome;
  using tolvik::testing::sui_node::Scenario;
  const std::string sender = [] {
    std::ifstream in(fs::path(TOLVIK_VECTORS_DIR) / "sui" / "tx.json");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return std::string(json::parse(text).at("cases").at(0).at("derived").at("sender").as_string());
  }();
  struct Row {
    const char* what;
    std::function<void(json::object& payload)> tamper_signatures;
    std::function<void(Scenario&)> sui;
    std::string error_line;  // the one ERROR line of the run
    std::size_t executions;  // requests to execute received by the Sui node
    bool handed_off;         // the Sui writer got the epoch (and its chat text)
  };
  const Row rows[] = {
      // Decoded whole, this key took minutes of CPU; refused by its length it takes microseconds.
      {"a signatures answer with a key of a million characters",
       [](json::object& payload) {
         payload["bls_pubkeys"].as_array().at(0) = std::string(1'000'000, '2');
       },
       nullptr,
       "ERROR tolvik: External chain kestrin task exited: invalid BLS public key: expected 64 "
       "bytes, got more than 64 (a text of 1000000 characters)",
       0, false},
      {"an execution answer without a transaction digest, then a good one", nullptr,
       [](Scenario& s) { s.executions = {Outcome::ForgedDigest, Outcome::Success}; },
       "ERROR tolvik::utils::sui_merkle_updater: Failed to send update merkle root transaction on "
       "SUI chain due to: unreadable answer to sui_executeTransactionBlock: \"digest\" is not a "
       "digest: provided string contained invalid character ')' at byte 1",
       2, true},
      {"a coin listing whose cursors alternate", nullptr,
       [](Scenario& s) { s.cycling_coin_listings = 1; },
       "ERROR tolvik::utils::sui_merkle_updater: Failed to build transaction data for updating SUI "
       "merkle root state: the coin listing of " +
           sender + " repeats a cursor after 3 pages",
       1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Script script{.slot_indexes = {1, 32}};
    script.tamper_signatures = row.tamper_signatures;
    KeeperRun run(std::move(script));
    if (row.sui) run.sui.edit(row.sui);
    const auto r = run.start();
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(count(r.out, " ERROR "), 1u) << r.out;
    EXPECT_EQ(count(r.out, row.error_line + "\n"), 1u) << r.out;

    std::vector<std::chrono::steady_clock::time_point> executions;
    for (const auto& call : run.sui.calls()) {
      if (call.method == "sui_executeTransactionBlock") executions.push_back(call.at);
    }
    EXPECT_EQ(executions.size(), row.executions);
    for (std::size_t i = 1; i < executions.size(); ++i) {
      EXPECT_GE(executions[i] - executions[i - 1], 300ms);
    }

    const auto requests = run.orvane.requests();
    ASSERT_FALSE(requests.empty());
    const auto since_last_request = run.ended - requests.back().at;
    const auto chat = run.chat();
    if (row.handed_off) {
      // The chat text and the log carry the digest of the accepted transaction.
      const auto executed = run.sui.executed();
      ASSERT_FALSE(executed.empty());
      const std::string link =
          "[Sui transaction](<https://suivision.xyz/txblock/" + executed.back().digest + ">)";
      ASSERT_EQ(count_prefixed(chat, "__**SUI**__"), 1u);
      EXPECT_THAT(chat.back(), testing::EndsWith(link));
      EXPECT_EQ(count(r.out, link + "\n"), 1u);
      // The ten-second wait follows the hand-off, which follows the last Orvane request.
      EXPECT_GE(since_last_request, 10s);
    } else {
      EXPECT_EQ(count_prefixed(chat, "__**SUI**__"), 0u);
      // Well inside the ten seconds a hand-off would take.
      EXPECT_LT(since_last_request, 10s);
    }
    for (const auto& text : chat) {
      EXPECT_THAT(text, Not(HasSubstr("@everyone")));
      EXPECT_THAT(text, Not(HasSubstr("evil.example")));
    }
    EXPECT_THAT(r.out, Not(HasSubstr("@everyone")));
    EXPECT_THAT(r.out, Not(HasSubstr("evil.example")));
  }
}

TEST(Service, StartUpFailuresExit101WithoutChat) {
  // Sui nodes whose texts reach the start-up failure: a JSON-RPC error whose code
  // and message are not text, and a status whose reason phrase is a lone 0x9b.
  tolvik::test_http::Server error_sui;
  error_sui.set_handler([](const tolvik::test_http::Request&) {
    return tolvik::test_http::Reply::json(json::serialize(json::object{
        {"jsonrpc", "2.0"},
        {"id", 1},
        {"error",
         {{"code", "\xc2\x9b" "2J\xc2\x85\xe2\x80\xae" "1-"},
          {"message", {{"text", "\xe2\x80\xae" "gnp.exe"}}}}}}));
  });
  tolvik::test_http::Server status_sui;
  status_sui.set_handler([](const tolvik::test_http::Request&) {
    return tolvik::test_http::Reply::raw_bytes(
        "HTTP/1.1 599 \x9b" "2J\xe2\x80\xae\r\ncontent-length: 0\r\n\r\n");
  });
  const struct {
    const char* name;
    std::map<std::string, std::string> overrides;
    std::string cause;  // named on standard error
  } cases[] = {
      {"no bank_impl.json", {{"ABI_FILE_ROOT_DIR", "/nonexistent-abi-dir"}}, "bank_impl.json"},
      {"Sui node unreachable", {{"SUI_RPC_URL", "http://127.0.0.1:1/"}}, "Connection refused"},
      // The first HTTP client built (the EVM writer's, here) meets it.
      {"OpenSSL without a usable provider",
       {{"OPENSSL_CONF", TOLVIK_SOURCE_DIR "/testing/openssl/missing_provider.cnf"}},
       "builder error: the TLS context cannot be set up: error:"},
      // What the node sent stands escaped as in the log: C1, bidirectional
      // controls and bytes that are not UTF-8.
      {"a JSON-RPC error with a code and message that are not text",
       {{"SUI_RPC_URL", error_sui.url()}},
       R"("\u{9b}2J\u{85}\u{202e}1-")"},
      {"a reason phrase of a lone 0x9b",
       {{"SUI_RPC_URL", status_sui.url()}},
       R"(599 \u{9b}2J\u{202e})"},
  };
  for (const auto& c : cases) {
    KeeperRun run(Script{}, c.overrides);
    const auto r = run.start();
    EXPECT_EQ(r.exit_code, 101) << c.name << "\n" << r.out << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.cause)) << c.name << "\n" << r.err;
    for (const char* raw : {"\x9b", "\x85", "\xe2\x80\xae"}) {
      EXPECT_THAT(r.err, Not(HasSubstr(raw))) << c.name;
    }
    EXPECT_TRUE(run.webhook.requests().empty()) << c.name;
    EXPECT_TRUE(run.orvane.requests().empty()) << c.name;
  }
}

}  // namespace
