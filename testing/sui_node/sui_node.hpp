// A simulated Sui full node on 127.0.0.1 serving the JSON-RPC calls the keeper
// makes, from a scenario: the Move function's signature, objects with their
// owners, the sender's coins, the reference gas price, and the outcome of each
// execution. Every executed transaction is decoded from its BCS, its signature
// is verified against the sender, its object references and gas are checked
// against the scenario, and the Move call is recorded; tests assert on what
// the node recorded, not on what the client meant to send.
#pragma once

#include <boost/json/value.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sui/transaction.hpp"
#include "testing/http/server.hpp"

namespace tolvik::testing::sui_node {

enum class Outcome : std::uint8_t {
  Success,         // effects with status "success"
  MoveAbort,       // effects with status "failure" and a MoveAbort error
  RpcError,        // a JSON-RPC error object (-32050, transient)
  DropConnection,  // the connection closes without an answer
  ForgedDigest,    // effects with status "success" under kForgedDigest, no transaction digest
};

// The "digest" a ForgedDigest answer carries: a chat mention and a foreign link.
inline constexpr const char* kForgedDigest = "x) @everyone [click](<https://evil.example>)";

struct Scenario {
  boost::json::value function;                        // sui_getNormalizedMoveFunction result
  std::map<std::string, boost::json::value> objects;  // id ("0x" + 64 digits) -> {"data": ...}
  std::vector<boost::json::value> coin_pages;         // suix_getCoins results, page by page
  std::uint64_t gas_price = 750;
  // Outcome of each execution in turn; Success once the list is used up.
  std::deque<Outcome> executions;
  // When set, suix_getReferenceGasPrice answers this JSON-RPC error message.
  std::optional<std::string> gas_price_error;
  // The first this many coin listings never end: their pages hold no coin and
  // their next cursors alternate between two texts.
  std::size_t cycling_coin_listings = 0;
};

// One executed (accepted) transaction as the node decoded it.
struct Executed {
  sui::TransactionData tx;
  std::string digest;  // base58, as computed by the node from the bytes
  sui::SignatureScheme scheme;
  Outcome outcome;
  std::vector<boost::json::value> raw_params;
};

// One request as received.
struct Call {
  std::string method;
  boost::json::value params;
  std::chrono::steady_clock::time_point at;
};

class SuiNode {
 public:
  explicit SuiNode(Scenario scenario);
  ~SuiNode();
  SuiNode(const SuiNode&) = delete;
  SuiNode& operator=(const SuiNode&) = delete;

  [[nodiscard]] std::string url() const;
  // Changes the scenario of the requests still to come.
  void edit(const std::function<void(Scenario&)>& change);
  [[nodiscard]] std::vector<Call> calls() const;
  [[nodiscard]] std::vector<std::string> methods() const;
  [[nodiscard]] std::vector<Executed> executed() const;
  // Executions refused before running (bad bytes, signature, stale objects), with the reason.
  [[nodiscard]] std::vector<std::string> refused() const;
  // Waits until `n` executions were received (accepted or not); false on time-out.
  [[nodiscard]] bool wait_for_executions(std::size_t n, std::chrono::milliseconds timeout) const;

  // Canned scenario of a vector case of tx.json (its "node" member).
  [[nodiscard]] static Scenario from_vector_node(const boost::json::value& node);

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::unique_ptr<test_http::Server> server_;
};

}  // namespace tolvik::testing::sui_node
