/*
 * Tests SuiMerkleUpdater against a canned Sui JSON-RPC node, using the cases in the sui/tx.json
 * vector file. Case turns one vector entry into the arguments of update_sui_merkle_root_state.
 * Fixture builds the updater through create and hands it the sending end of a channel; the test
 * keeps the receiving end. The client build asks the node for rpc.discover first, so every
 * recorded method list starts there. run drives each coroutine to completion on the fixture's
 * io_context, and a log::Capture catches log lines, filtered to the updater's target. chat() must
 * come last, since it destroys the updater to close the channel.
 */
#include "src/utils/sui_merkle_updater.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "platform/log/log.hpp"
#include "platform/sui/encoding.hpp"
#include "testing/run.hpp"
#include "testing/sui_node/sui_node.hpp"

namespace tolvik::utils::sui_merkle_updater {
namespace {

namespace json = boost::json;
using namespace std::chrono_literals;
using testing::sui_node::Outcome;
using testing::sui_node::Scenario;
using testing::sui_node::SuiNode;

// Prefixes of the three error lines the updater logs: a failed transaction build, a failed send,
// and an execution that reached the chain but failed.
constexpr std::string_view kBuildFailed =
    "Failed to build transaction data for updating SUI merkle root state: ";
constexpr std::string_view kSendFailed =
    "Failed to send update merkle root transaction on SUI chain due to: ";
constexpr std::string_view kSubmittedButFailed =
    "SUI update merkle root transaction submitted but failed at this transaction digest: ";

// Reads and parses the whole vector file on every call; a missing file gives empty text, which the
// parse rejects by throwing.
json::value vectors() {
  std::ifstream in(std::string(TOLVIK_VECTORS_DIR) + "/sui/tx.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return json::parse(ss.str());
}

// Decodes a hex string into a fixed array; value() throws on text that is not hex, and a shorter
// decode leaves the tail zero.
template <std::size_t N>
std::array<std::uint8_t, N> bytes_of(const json::value& hex) {
  const auto b = sui::from_hex(hex.as_string()).value();
  std::array<std::uint8_t, N> out{};
  std::copy(b.begin(), b.end(), out.begin());
  return out;
}

using tolvik::testing::run;

// One vector case: its configuration, its update inputs and its canned node.
struct Case {
  json::value c;
  const json::value& config() const { return c.at("config"); }

  // Epoch is a decimal string parsed with stoull, while leaf index and bump are JSON integers
  // narrowed by cast; nothing runs until the returned coroutine is awaited or passed to run.
  boost::asio::awaitable<std::expected<void, Error>> update(const SuiMerkleUpdater& w) const {
    const auto& u = c.at("update");
    std::vector<std::array<std::uint8_t, 32>> proofs;
    for (const auto& p : u.at("proof_hashes_hex").as_array()) proofs.push_back(bytes_of<32>(p));
    return w.update_sui_merkle_root_state(
        std::move(proofs), std::stoull(std::string(u.at("epoch").as_string())),
        bytes_of<32>(u.at("merkle_root_hex")), bytes_of<64>(u.at("aggregate_public_key_hex")),
        bytes_of<32>(u.at("aggregate_signature_hex")),
        static_cast<std::uint32_t>(u.at("leaf_index").as_int64()),
        static_cast<std::uint8_t>(u.at("bump").as_int64()));
  }
  // Throws if the key is absent from the config or its value is not a string.
  std::string text(std::string_view key) const { return std::string(config().at(key).as_string()); }
};

Case vector_case(std::size_t i) { return Case{vectors().at("cases").at(i)}; }

struct Fixture {
  explicit Fixture(const Case& c, Scenario scenario, std::map<std::string, std::string> config = {})
      : node(std::move(scenario)) {
    // The sender goes into the updater; the receiver stays in the fixture for chat() and for tests
    // that close the queue early.
    auto [s, r] = async::Channel::make();
    receiver.emplace(std::move(r));
    // Overrides passed in config win over the vector's own configuration values.
    auto text = [&](const char* key) {
      const auto it = config.find(key);
      return it != config.end() ? it->second : c.text(key);
    };
    auto built = run(
        io, SuiMerkleUpdater::create(node.url(), text("sui_keeper_keypair"), text("sui_package_id"),
                                     text("sui_bank"), text("sui_bank_owner_cap"),
                                     text("sui_one_time_witness"), std::move(s)));
    EXPECT_TRUE(built) << (built ? "" : built.error().debug());
    writer.emplace(std::move(*built));
  }

  std::vector<std::string> chat() {
    std::vector<std::string> out;
    writer.reset();  // the last sender: the queue closes once drained
    // recv_many hands over up to 100 queued messages per batch; the loop ends once the closed,
    // drained queue yields no batch.
    while (auto batch = run(io, receiver->recv_many(100))) {
      out.insert(out.end(), batch->begin(), batch->end());
    }
    return out;
  }

  boost::asio::io_context io;
  SuiNode node;
  std::optional<async::Receiver> receiver;
  std::optional<SuiMerkleUpdater> writer;
};

// Seconds of a duration text such as "1.2s" or "975.3ms".
double seconds_of(const std::string& text) {
  std::size_t used = 0;
  const double value = std::stod(text, &used);
  const auto unit = text.substr(used);
  if (unit == "s") return value;
  if (unit == "ms") return value / 1e3;
  if (unit == "µs") return value / 1e6;
  if (unit == "ns") return value / 1e9;
  ADD_FAILURE() << "not a duration: " << text;
  return 0;
}

// Keeps only records whose target is the updater's, so lines from other targets do not disturb the
// counts.
std::vector<log::Record> sui_logs(const log::Capture& cap) {
  std::vector<log::Record> out;
  for (auto& r : cap.records()) {
    if (r.target == "tolvik::utils::sui_merkle_updater") out.push_back(std::move(r));
  }
  return out;
}

// Every vector case runs with a fresh capture and node; the node must execute exactly one
// transaction whose raw parameters, digest, Move call and type argument match the vector's
// expected and derived values.
TEST(SuiMerkleUpdater, SubmitsEveryVectorTransactionByteForByteAndReportsIt) {
  const auto all = vectors();
  for (const auto& cj : all.at("cases").as_array()) {
    const Case c{cj};
    SCOPED_TRACE(std::string(cj.at("name").as_string()));
    log::Capture cap;
    Fixture f(c, SuiNode::from_vector_node(cj.at("node")));
    ASSERT_TRUE(run(f.io, c.update(*f.writer)));

    const auto executed = f.node.executed();
    ASSERT_EQ(executed.size(), 1u) << (f.node.refused().empty() ? "" : f.node.refused()[0]);
    const auto& expected = cj.at("expected");
    EXPECT_EQ(
        json::value(json::array(executed[0].raw_params.begin(), executed[0].raw_params.end())),
        expected.at("execute_params"));
    EXPECT_EQ(executed[0].digest, expected.at("tx_digest_base58").as_string());
    const auto& call = executed[0].tx.commands.at(0);
    EXPECT_EQ(call.module, "liquidity_pool");
    EXPECT_EQ(call.function, "update_merkle_root_state");
    EXPECT_EQ(sui::to_string(call.type_arguments.at(0)),
              cj.at("derived").at("type_argument").as_string());

    // Gas price first, then the builder's reads, then the execution.
    EXPECT_EQ(f.node.methods(),
              (std::vector<std::string>{"rpc.discover", "suix_getReferenceGasPrice",
                                        "sui_getNormalizedMoveFunction", "sui_multiGetObjects",
                                        "suix_getCoins", "sui_executeTransactionBlock"}));

    // A success logs exactly one Info line, carrying the epoch, the elapsed time and a link to the
    // digest, and the same text is queued for the chat.
    const auto logs = sui_logs(cap);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].level, log::Level::Info);
    const std::string prefix = "__**SUI**__ merkle root updated at this transaction for epoch: " +
                               std::string(cj.at("update").at("epoch").as_string()) + " in: ";
    const std::string suffix = " [Sui transaction](<https://suivision.xyz/txblock/" +
                               std::string(expected.at("tx_digest_base58").as_string()) + ">)";
    EXPECT_TRUE(logs[0].message.starts_with(prefix)) << logs[0].message;
    EXPECT_TRUE(logs[0].message.ends_with(suffix)) << logs[0].message;
    EXPECT_EQ(f.chat(), std::vector<std::string>{logs[0].message});
  }
}

TEST(SuiMerkleUpdater, RetriesFailedExecutionsAfterAPauseAndTimesTheWholeUpdate) {
  const auto c = vector_case(0);
  auto scenario = SuiNode::from_vector_node(c.c.at("node"));
  // Three failing executions before a success give three Error send lines and one Info line, four
  // in all.
  scenario.executions = {Outcome::RpcError, Outcome::DropConnection, Outcome::RpcError,
                         Outcome::Success};
  log::Capture cap;
  Fixture f(c, scenario);
  ASSERT_TRUE(run(f.io, c.update(*f.writer)));

  const auto logs = sui_logs(cap);
  ASSERT_EQ(logs.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(logs[i].level, log::Level::Error);
    EXPECT_TRUE(logs[i].message.starts_with(kSendFailed)) << logs[i].message;
  }
  EXPECT_EQ(logs[0].message,
            std::string(kSendFailed) +
                "RPC error -32050 from sui_executeTransactionBlock: transient failure, try again");
  // A dropped connection can surface under either transport text, so both are accepted.
  EXPECT_TRUE(logs[1].message.find("error sending request") != std::string::npos ||
              logs[1].message.find("body error") != std::string::npos)
      << logs[1].message;
  EXPECT_EQ(logs[3].level, log::Level::Info);

  // Each attempt starts with a fresh gas price; executions are >= 300 ms apart.
  std::vector<std::chrono::steady_clock::time_point> executions;
  std::size_t prices = 0;
  for (const auto& call : f.node.calls()) {
    // The comparison adds 1 for each gas price request.
    prices += call.method == "suix_getReferenceGasPrice";
    if (call.method == "sui_executeTransactionBlock") executions.push_back(call.at);
  }
  EXPECT_EQ(prices, 4u);
  ASSERT_EQ(executions.size(), 4u);
  for (std::size_t i = 1; i < executions.size(); ++i) {
    EXPECT_GE(executions[i] - executions[i - 1], 300ms);
  }
  // The elapsed time in the text covers the three pauses: at least 0.9 s.
  const auto& text = logs[3].message;
  // The elapsed text sits between " in: ", five characters long, and the link: "... in: 1.2s [Sui
  // transaction]..." yields "1.2s".
  const auto in = text.find(" in: ");
  const auto unit_end = text.find(" [Sui transaction]");
  const auto elapsed = text.substr(in + 5, unit_end - in - 5);
  EXPECT_GE(seconds_of(elapsed), 0.9) << elapsed;
  // Every attempt's transaction was signed anew and accepted by the node.
  EXPECT_TRUE(f.node.refused().empty());
  EXPECT_EQ(f.node.executed().size(), 4u);
  EXPECT_EQ(f.chat().size(), 1u);
}

// A Move abort means the transaction landed and failed: it is logged once with its digest, never
// retried and never queued for the chat.
TEST(SuiMerkleUpdater, AMoveAbortIsLoggedWithItsDigestAndNotReported) {
  const auto c = vector_case(1);
  auto scenario = SuiNode::from_vector_node(c.c.at("node"));
  scenario.executions = {Outcome::MoveAbort};
  log::Capture cap;
  Fixture f(c, scenario);
  ASSERT_TRUE(run(f.io, c.update(*f.writer)));
  const auto logs = sui_logs(cap);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].level, log::Level::Error);
  EXPECT_EQ(logs[0].message,
            std::string(kSubmittedButFailed) +
                std::string(c.c.at("expected").at("tx_digest_base58").as_string()));
  EXPECT_EQ(f.node.executed().size(), 1u);
  EXPECT_TRUE(f.chat().empty());
}

TEST(SuiMerkleUpdater, AWitnessThatIsNoMoveTypeFailsEveryBuildWithoutPause) {
  const auto c = vector_case(0);
  log::Capture cap;
  // A witness with a space cannot be parsed as a Move type, so every build fails and the update
  // retries without end.
  Fixture f(c, SuiNode::from_vector_node(c.c.at("node")), {{"sui_one_time_witness", "MY WITNESS"}});
  // The update never ends by itself: stop it after five failed builds.
  boost::asio::co_spawn(f.io, c.update(*f.writer), boost::asio::detached);
  // An io_context that has run out of work stays stopped until restart, so run_for would otherwise
  // return at once.
  f.io.restart();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Runs in 5 ms slices until five build errors are logged or ten seconds pass, then stops with
  // the update still suspended.
  while (sui_logs(cap).size() < 5 && std::chrono::steady_clock::now() < deadline) {
    f.io.run_for(5ms);
  }
  f.io.stop();

  const auto logs = sui_logs(cap);
  ASSERT_GE(logs.size(), 5u);
  for (const auto& l : logs) {
    EXPECT_EQ(l.level, log::Level::Error);
    EXPECT_EQ(l.message,
              std::string(kBuildFailed) +
                  "invalid type argument \"0x0b212a333c454e576069727b848d969fa8b1bac3ccd5"
                  "dee7f0f9020b141d262f::liquidity_pool::MY WITNESS\": unexpected text "
                  "after the type at offset 87");
  }
  // Nothing but gas-price requests after the client build, one per failed build,
  // and no 300 ms pauses between them: five builds well inside 4 x 300 ms.
  const auto calls = f.node.calls();
  // calls[0] is the client build's rpc.discover, and calls[1] to calls[5] are the first five gas
  // price requests. A 300 ms pause after each of the four failures between them would make them
  // span at least 1200 ms.
  ASSERT_GE(calls.size(), 6u);
  for (std::size_t i = 1; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].method, "suix_getReferenceGasPrice");
  }
  EXPECT_LT(calls[5].at - calls[1].at, 1200ms);
  EXPECT_TRUE(f.node.executed().empty());
}

// Each row breaks one value: a package id of 63 characters, an uppercase 0X, a trailing space, hex
// text instead of an encoded private key, the valid key with its last six characters changed, a
// public key, and the valid key with a newline.
TEST(SuiMerkleUpdater, BadIdsAndKeysEndTheUpdateBeforeAnyRequest) {
  const auto c = vector_case(0);
  const std::string key = c.text("sui_keeper_keypair");
  struct Row {
    const char* key;
    std::string value;
    std::string error_start;
  };
  const Row rows[] = {
      {"sui_package_id", std::string(63, 'a'),
       "invalid package object id \"" + std::string(63, 'a')},
      {"sui_bank", "0X2", "invalid bank object id \"0X2\""},
      {"sui_bank_owner_cap", "0x2 ", "invalid bank owner cap object id \"0x2 \""},
      {"sui_keeper_keypair", "0x0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20",
       "invalid Sui private key: "},
      {"sui_keeper_keypair", key.substr(0, key.size() - 6) + "gfe94p", "invalid Sui private key: "},
      {"sui_keeper_keypair",
       "suipubkey1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0jq8em9rf",
       "invalid Sui private key: human-readable part is not suiprivkey"},
      {"sui_keeper_keypair", key + "\n", "invalid Sui private key: "},
  };
  for (const auto& row : rows) {
    log::Capture cap;
    Fixture f(c, SuiNode::from_vector_node(c.c.at("node")), {{row.key, row.value}});
    const auto result = run(f.io, c.update(*f.writer));
    ASSERT_FALSE(result) << row.key;
    EXPECT_TRUE(result.error().display().starts_with(row.error_start))
        << row.key << ": " << result.error().display();
    // Twenty characters from inside the valid key must not appear in the error's debug text.
    EXPECT_EQ(result.error().debug().find(key.substr(11, 20)), std::string::npos);
    // The node sees only the client build: not even a gas price request is made.
    EXPECT_EQ(f.node.methods(), std::vector<std::string>{"rpc.discover"}) << row.key;
    EXPECT_TRUE(sui_logs(cap).empty());
  }
}

// Unlike a failed build or send, a failed gas price request is not retried: the update returns the
// RPC error and nothing after it is asked.
TEST(SuiMerkleUpdater, AFailedGasPriceRequestEndsTheUpdate) {
  const auto c = vector_case(0);
  auto scenario = SuiNode::from_vector_node(c.c.at("node"));
  scenario.gas_price_error = "node is shutting down";
  Fixture f(c, scenario);
  const auto result = run(f.io, c.update(*f.writer));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(),
            "RPC error -32603 from suix_getReferenceGasPrice: node is shutting down");
  EXPECT_EQ(f.node.methods(),
            (std::vector<std::string>{"rpc.discover", "suix_getReferenceGasPrice"}));
}

// Answers the gas price, then runs out of memory in the middle of the build.
class OutOfMemoryClient final : public sui::Client {
 public:
  boost::asio::awaitable<std::expected<std::uint64_t, Error>> reference_gas_price() override {
    co_return 1000;
  }
  boost::asio::awaitable<std::expected<sui::MoveFunction, Error>> normalized_move_function(
      const sui::ObjectId&, std::string, std::string) override {
    // The co_return below makes this a coroutine, so bad_alloc is thrown inside the awaited
    // coroutine rather than when the call is made.
    throw std::bad_alloc();
    co_return std::unexpected(Error("unreachable"));
  }
  boost::asio::awaitable<std::expected<std::vector<sui::ObjectRead>, Error>> multi_get_objects(
      std::vector<sui::ObjectId>) override {
    // The build stops at the Move function lookup, so these answers are never used.
    co_return std::unexpected(Error("not asked"));
  }
  boost::asio::awaitable<std::expected<sui::CoinPage, Error>> coins(
      sui::SuiAddress, std::string, std::optional<std::string>) override {
    co_return std::unexpected(Error("not asked"));
  }
  boost::asio::awaitable<std::expected<sui::ExecutionResponse, Error>> execute_transaction(
      sui::Bytes, std::vector<sui::Bytes>) override {
    co_return std::unexpected(Error("not asked"));
  }
};

// The update runs detached: an exception out of it would vanish with no line at all.
TEST(SuiMerkleUpdater, RunningOutOfMemoryEndsTheUpdateWithAnError) {
  const auto c = vector_case(0);
  log::Capture cap;
  boost::asio::io_context io;
  auto [s, r] = async::Channel::make();
  // Built directly around the client instead of through create, so no node or discovery request is
  // involved.
  const SuiMerkleUpdater writer(std::make_shared<OutOfMemoryClient>(), c.text("sui_keeper_keypair"),
                                c.text("sui_package_id"), c.text("sui_bank"),
                                c.text("sui_bank_owner_cap"), c.text("sui_one_time_witness"), s);
  const auto result = run(io, c.update(writer));
  ASSERT_FALSE(result);
  // The bad_alloc becomes an ordinary error result, and nothing is logged under the updater's
  // target.
  EXPECT_EQ(result.error().display(), "out of memory");
  EXPECT_TRUE(sui_logs(cap).empty());
}

TEST(SuiMerkleUpdater, AClosedQueueLeavesTheInfoLineAndLogsChannelClosed) {
  const auto c = vector_case(2);
  log::Capture cap;
  Fixture f(c, SuiNode::from_vector_node(c.c.at("node")));
  // Dropping the receiver closes the queue before the update runs.
  f.receiver.reset();
  ASSERT_TRUE(run(f.io, c.update(*f.writer)));
  const auto logs = sui_logs(cap);
  // The Info line is still logged, then the failed hand-off adds an Error line, and the update
  // itself still succeeds.
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].level, log::Level::Info);
  EXPECT_TRUE(logs[0].message.starts_with("__**SUI**__ "));
  EXPECT_EQ(logs[1].level, log::Level::Error);
  EXPECT_EQ(logs[1].message, "Failed to send discord message to publisher due to: channel closed");
}

TEST(SuiMerkleUpdater, CopiesShareOneClientAndOneQueue) {
  const auto c = vector_case(3);
  Fixture f(c, SuiNode::from_vector_node(c.c.at("node")));
  {
    // The copy lives only in this block, so it is gone before chat() waits for the queue to close.
    const auto copy = f.writer->clone();
    EXPECT_EQ(copy.sui_client().get(), f.writer->sui_client().get());
    ASSERT_TRUE(run(f.io, c.update(copy)));
  }
  ASSERT_TRUE(run(f.io, c.update(*f.writer)));
  // One client build for both writers, and both reports reach the one queue.
  const auto methods = f.node.methods();
  EXPECT_EQ(methods.front(), "rpc.discover");
  // rpc.discover appears once: the clone reused the client instead of building a new one.
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "rpc.discover"), 1);
  EXPECT_EQ(f.node.executed().size(), 2u);
  EXPECT_EQ(f.chat().size(), 2u);
}

TEST(SuiMerkleUpdater, CreateFailsWhenTheNodeCannotBeUsed) {
  boost::asio::io_context io;
  auto [s, r] = async::Channel::make();
  auto make = [&](std::string url) {
    return run(io, SuiMerkleUpdater::create(std::move(url), "k", "p", "b", "c", "w", s));
  };
  // Nothing listens: a port taken from a server that is gone.
  std::string dead;
  {
    // The server is destroyed at the end of this block, so its port is left with nothing
    // listening.
    test_http::Server gone;
    dead = gone.url("/rpc?key=secret");
  }
  const auto unreachable = make(dead);
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().display(), "Sui client build failed");
  // The URL's query value must not leak into the error's debug text, though the transport cause
  // must.
  EXPECT_EQ(unreachable.error().debug().find("secret"), std::string::npos);
  EXPECT_NE(unreachable.error().debug().find("error sending request"), std::string::npos);

  EXPECT_FALSE(make("not a url"));

  // Three queued replies break discovery in turn: an empty method list, a body that is not JSON,
  // and a 503 status; each build must fail.
  test_http::Server odd;
  odd.push(test_http::Reply::json(R"({"jsonrpc":"2.0","id":1,"result":{"methods":[]}})"));
  odd.push(test_http::Reply::json("not json"));
  odd.push(test_http::Reply::json(R"({"jsonrpc":"2.0","id":1,"result":{}})", 503));
  for (int i = 0; i < 3; ++i) {
    const auto bad = make(odd.url("/"));
    ASSERT_FALSE(bad) << i;
    EXPECT_EQ(bad.error().display(), "Sui client build failed") << i;
  }
}

}  // namespace
}  // namespace tolvik::utils::sui_merkle_updater
