/*
 * Serves each HTTP request body as one JSON-RPC call against the held Scenario. handle parses and
 * validates the envelope, records the call, and dispatches through answer to per-method helpers
 * while holding the State mutex, then wakes any waiter. An execution request is decoded from
 * Base64 and BCS and its signature is verified over the raw bytes. check then tests gas and object
 * inputs against the scenario before the next queued Outcome is consumed. The server's handler
 * captures its own shared_ptr to the State, and SuiNode's accessors copy the recorded vectors out
 * under the same mutex, so tests read snapshots while requests keep arriving.
 */
#include "testing/sui_node/sui_node.hpp"

#include <fmt/format.h>

#include <boost/json.hpp>
#include <condition_variable>

#include "platform/sui/encoding.hpp"
#include "platform/sui/json_rpc_reader.hpp"

namespace tolvik::testing::sui_node {
namespace {

namespace json = boost::json;

// rpc.discover lists these names in this order; a name listed here without a branch in answer is
// advertised yet answered -32601.
constexpr const char* kMethods[] = {"rpc.discover",
                                    "suix_getReferenceGasPrice",
                                    "sui_getNormalizedMoveFunction",
                                    "sui_multiGetObjects",
                                    "suix_getCoins",
                                    "sui_executeTransactionBlock"};

// A refusal of the request, answered as a JSON-RPC error object.
struct RpcFailure {
  // Codes used below: -32602 bad params, -32601 unknown method, -32603 the scenario's gas price
  // error, -32002 a refused execution, -32050 the transient RpcError outcome.
  int code;
  std::string message;
};

}  // namespace

// After construction, every member except the mutex and condition variable is read or changed only
// with mutex held, either by handle or by SuiNode's accessors.
struct SuiNode::State {
  Scenario scenario;
  mutable std::mutex mutex;
  // Notified after every call with a valid envelope, not only executions; waiters recheck their
  // own predicate.
  mutable std::condition_variable changed;
  // Every call with a valid envelope, in arrival order, including unknown methods and refused
  // executions; bodies that are not a JSON object or fail the envelope check are not recorded.
  std::vector<Call> calls;
  std::vector<Executed> executed;
  std::vector<std::string> refused;
  // Bumped on every execute call before any check, and each path then pushes to exactly one of
  // executed or refused, so this always equals executed.size() + refused.size().
  std::size_t executions_received = 0;

  test_http::Reply handle(const test_http::Request& request);

 private:
  // drop is set true only by execute, for the DropConnection outcome.
  std::expected<json::value, RpcFailure> answer(const std::string& method,
                                                const json::array& params, bool& drop);
  std::expected<json::value, RpcFailure> objects(const json::array& params);
  std::expected<json::value, RpcFailure> coins(const json::array& params);
  std::expected<json::value, RpcFailure> execute(const json::array& params, bool& drop);
  std::optional<std::string> check(const sui::TransactionData& tx);
  std::optional<sui::ObjectRead> object(const sui::ObjectId& id) const;
};

test_http::Reply SuiNode::State::handle(const test_http::Request& request) {
  json::error_code ec;
  auto body = json::parse(request.body, ec);
  // Non-JSON or non-object bodies get HTTP 400 with a plain body, no JSON-RPC envelope, and
  // nothing is recorded.
  if (ec || !body.is_object()) return test_http::Reply::json(R"({"error":"not JSON"})", 400);
  auto& obj = body.as_object();
  // The id is echoed as given; a request without one is answered with a null id.
  const json::value id = obj.contains("id") ? obj.at("id") : json::value(nullptr);
  const auto* method = obj.if_contains("method");
  const auto* params = obj.if_contains("params");
  json::object reply{{"jsonrpc", "2.0"}, {"id", id}};
  // Answered before taking the lock, so such requests neither appear in calls nor wake waiters.
  if (!method || !method->is_string() || !params || !params->is_array()) {
    reply["error"] = json::object{{"code", -32600}, {"message", "Invalid Request"}};
    return test_http::Reply::json(json::serialize(reply));
  }
  bool drop = false;
  std::expected<json::value, RpcFailure> result;
  {
    // Recording and answering share one lock, so an edit cannot land between them and a call is
    // already in calls when its effects are visible.
    std::lock_guard lock(mutex);
    calls.push_back({std::string(method->as_string()), *params, std::chrono::steady_clock::now()});
    result = answer(std::string(method->as_string()), params->as_array(), drop);
  }
  // Notify after the lock is released so woken waiters can take the mutex at once.
  changed.notify_all();
  // The execution was already recorded in executed; only the answer is withheld.
  if (drop) return test_http::Reply::close_without_answer();
  if (result) {
    reply["result"] = std::move(*result);
  } else {
    reply["error"] =
        json::object{{"code", result.error().code}, {"message", result.error().message}};
  }
  return test_http::Reply::json(json::serialize(reply));
}

std::expected<json::value, RpcFailure> SuiNode::State::answer(const std::string& method,
                                                              const json::array& params,
                                                              bool& drop) {
  if (method == "rpc.discover") {
    json::array names;
    for (const char* m : kMethods) names.push_back(json::object{{"name", m}});
    return json::value(json::object{
        {"openrpc", "1.2.6"},
        {"info", json::object{{"title", "Sui JSON-RPC"}, {"version", "1.99.0-simulated"}}},
        {"methods", std::move(names)}});
  }
  if (method == "suix_getReferenceGasPrice") {
    // A set gas_price_error takes precedence over gas_price.
    if (scenario.gas_price_error)
      return std::unexpected(RpcFailure{-32603, *scenario.gas_price_error});
    // The price is answered as a decimal string, e.g. 750 becomes "750".
    return json::value(std::to_string(scenario.gas_price));
  }
  if (method == "sui_getNormalizedMoveFunction") {
    // Only the count is checked; the same scenario.function answers whatever package, module and
    // function are named.
    if (params.size() != 3) return std::unexpected(RpcFailure{-32602, "expected 3 params"});
    return scenario.function;
  }
  if (method == "sui_multiGetObjects") return objects(params);
  if (method == "suix_getCoins") return coins(params);
  if (method == "sui_executeTransactionBlock") return execute(params, drop);
  return std::unexpected(RpcFailure{-32601, "Method not found"});
}

// Parses the stored object with the platform JSON-RPC reader, so check compares against the same
// parsed form a client gets. An entry that fails to read, or reads as anything but one object,
// counts as absent.
std::optional<sui::ObjectRead> SuiNode::State::object(const sui::ObjectId& id) const {
  // Lookups use the canonical text of a parsed id, so scenario keys must be in that form;
  // from_vector_node stores them so.
  const auto it = scenario.objects.find(id.to_string());
  if (it == scenario.objects.end()) return std::nullopt;
  auto read = sui::json_rpc::read_objects(json::array{it->second});
  if (!read || read->size() != 1) return std::nullopt;
  return read->front();
}

std::expected<json::value, RpcFailure> SuiNode::State::objects(const json::array& params) {
  // Only the id list in params[0] is read; any options parameter is ignored.
  if (params.empty() || !params[0].is_array()) {
    return std::unexpected(RpcFailure{-32602, "expected a list of object ids"});
  }
  json::array out;
  std::vector<std::string> seen;
  for (const auto& v : params[0].as_array()) {
    // A non-string entry is treated like an unparsable id.
    const auto id = v.is_string() ? sui::ObjectId::parse(v.as_string())
                                  : std::unexpected(sui::ObjectIdError::Empty);
    if (!id) return std::unexpected(RpcFailure{-32602, "invalid object id"});
    const auto text = id->to_string();
    // Distinctness is judged on canonical text, so two spellings that parse to the same id count
    // as duplicates.
    if (std::find(seen.begin(), seen.end(), text) != seen.end()) {
      return std::unexpected(RpcFailure{-32602, "object ids must be distinct"});
    }
    seen.push_back(text);
    const auto it = scenario.objects.find(text);
    // An unknown id yields a notExists entry in place, so the output keeps the length and order of
    // the request.
    if (it == scenario.objects.end()) {
      out.push_back(
          json::object{{"error", json::object{{"code", "notExists"}, {"object_id", text}}}});
    } else {
      out.push_back(it->second);
    }
  }
  return json::value(std::move(out));
}

std::expected<json::value, RpcFailure> SuiNode::State::coins(const json::array& params) {
  // The cursor is the third param; a missing or non-string one, such as null, means the first
  // page.
  const auto* given = params.size() > 2 ? params[2].if_string() : nullptr;
  // A "cycle-" cursor continues a cycle; no cursor starts one while cycling_coin_listings is
  // positive; any other cursor pages normally.
  const bool cycling = given ? given->starts_with("cycle-") : scenario.cycling_coin_listings > 0;
  if (cycling) {
    // Only the first page of a cycling listing uses up the counter: with 2, the first two listings
    // loop forever and the third pages normally.
    if (!given) --scenario.cycling_coin_listings;
    // The next cursor is cycle-b after cycle-a and cycle-a after anything else, so a client
    // following cursors alternates between the two.
    const bool at_a = given && *given == "cycle-a";
    return json::value(json::object{{"data", json::array{}},
                                    {"nextCursor", at_a ? "cycle-b" : "cycle-a"},
                                    {"hasNextPage", true}});
  }
  std::size_t page = 0;
  if (given) {
    const std::string cursor(*given);
    if (!cursor.starts_with("cursor-")) return std::unexpected(RpcFailure{-32602, "bad cursor"});
    // "cursor-2" selects coin_pages[2].
    page = std::stoul(cursor.substr(7));
  }
  // A page past the end answers an empty, final page.
  if (page >= scenario.coin_pages.size()) {
    return json::value(
        json::object{{"data", json::array{}}, {"nextCursor", nullptr}, {"hasNextPage", false}});
  }
  // The stored page is copied and its paging members overwritten; with three pages, page 0 gets
  // cursor-1 and page 2 gets a null cursor with hasNextPage false.
  auto out = scenario.coin_pages[page].as_object();
  const bool more = page + 1 < scenario.coin_pages.size();
  out["hasNextPage"] = more;
  out["nextCursor"] = more ? json::value(fmt::format("cursor-{}", page + 1)) : json::value(nullptr);
  return json::value(std::move(out));
}

// Returns the reason of the first failing rule, in the order below, or nullopt when the
// transaction fits the scenario.
std::optional<std::string> SuiNode::State::check(const sui::TransactionData& tx) {
  if (tx.gas.owner != tx.sender) return "gas owner is not the sender";
  // The price must equal the current reference price exactly; an edit of gas_price made after a
  // client read it makes its transactions fail here.
  if (tx.gas.price != scenario.gas_price) {
    return fmt::format("gas price {} is not the reference gas price {}", tx.gas.price,
                       scenario.gas_price);
  }
  // E.g. a price of 750 with a budget of 749 is refused.
  if (tx.gas.budget < tx.gas.price) return "gas budget below the gas price";
  // Each payment must equal a coin's reference on some stored page, and that one coin's balance
  // must cover the whole budget; balances are not summed across payments.
  for (const auto& pay : tx.gas.payment) {
    bool found = false;
    for (const auto& page : scenario.coin_pages) {
      // Pages that fail to read contribute no coins; cycling listings are never stored, so they
      // cannot supply payment.
      const auto coins = sui::json_rpc::read_coin_page(page);
      for (const auto& c : coins ? coins->data : std::vector<sui::Coin>{}) {
        found = found || (c.ref == pay && c.balance >= tx.gas.budget);
      }
    }
    if (!found)
      return "gas payment " + pay.id.to_string() + " is not a coin able to pay the budget";
  }
  // Non-object inputs are skipped. An owned or immutable reference must match the stored reference
  // exactly and not be shared. A shared input must match the stored initial shared version. Any
  // other object argument is refused.
  for (const auto& in : tx.inputs) {
    const auto* arg = std::get_if<sui::ObjectArg>(&in);
    if (!arg) continue;
    if (const auto* own = std::get_if<sui::ImmOrOwnedObject>(arg)) {
      const auto o = object(own->ref.id);
      if (!o || o->error || o->ref != own->ref || o->owner.kind == sui::Owner::Kind::Shared) {
        return "object " + own->ref.id.to_string() + " is not available at that version";
      }
    } else if (const auto* sh = std::get_if<sui::SharedObject>(arg)) {
      const auto o = object(sh->id);
      if (!o || o->error || o->owner.kind != sui::Owner::Kind::Shared ||
          o->owner.initial_shared_version != sh->initial_shared_version) {
        return "object " + sh->id.to_string() + " is not shared at that initial version";
      }
    } else {
      return "receiving objects are not served";
    }
  }
  return std::nullopt;
}

std::expected<json::value, RpcFailure> SuiNode::State::execute(const json::array& params,
                                                               bool& drop) {
  // Counted before validation so wait_for_executions also sees attempts that are refused.
  ++executions_received;
  // Each refusal is recorded and answered with the same text under code -32002.
  auto refuse = [&](std::string why) {
    refused.push_back(why);
    return std::unexpected(RpcFailure{-32002, std::move(why)});
  };
  // Exactly four params: Base64 bytes, a one-element array holding one signature string, options,
  // and request type.
  if (params.size() != 4 || !params[0].is_string() || !params[1].is_array() ||
      params[1].as_array().size() != 1 || !params[1].as_array()[0].is_string()) {
    return refuse("expected [tx bytes, [signature], options, request type]");
  }
  // The options must equal this object of seven true flags; a missing, extra or false flag is
  // refused.
  json::object wanted_options;
  for (const char* k : {"showInput", "showRawInput", "showEffects", "showEvents",
                        "showObjectChanges", "showBalanceChanges", "showRawEffects"}) {
    wanted_options[k] = true;
  }
  if (params[2] != wanted_options) return refuse("unexpected response options");
  if (params[3] != "WaitForEffectsCert") return refuse("unexpected request type");

  // Checks run in order: bytes decode, transaction decodes, signature decodes, signature verifies
  // over the original bytes, signer is the sender, then check.
  const auto bytes = sui::from_base64(params[0].as_string());
  if (!bytes) return refuse("transaction bytes are not Base64");
  auto tx = sui::transaction_from_bcs(*bytes);
  if (!tx) return refuse("transaction bytes do not decode: " + tx.error());
  const auto sig = sui::from_base64(params[1].as_array()[0].as_string());
  if (!sig) return refuse("signature is not Base64");
  const auto signer = sui::verify_serialized_signature(*sig, *bytes);
  if (!signer) return refuse(signer.error());
  if (signer->signer != tx->sender) return refuse("signature is not the sender's");
  if (auto bad = check(*tx)) return refuse(*bad);

  // An outcome is taken from the queue only once a transaction is accepted, so refused attempts
  // leave queued outcomes for later ones.
  const auto outcome = scenario.executions.empty() ? Outcome::Success : scenario.executions.front();
  if (!scenario.executions.empty()) scenario.executions.pop_front();
  const auto digest = sui::to_base58(sui::transaction_digest(*bytes));
  // Recorded before the outcome is acted on, so RpcError and DropConnection executions still
  // appear in executed.
  executed.push_back({std::move(*tx), digest, signer->scheme, outcome,
                      std::vector<json::value>(params.begin(), params.end())});
  switch (outcome) {
    case Outcome::RpcError:
      return std::unexpected(RpcFailure{-32050, "transient failure, try again"});
    case Outcome::DropConnection:
      drop = true;
      // This value is never sent; handle sees drop and closes the connection.
      return json::value(nullptr);
    case Outcome::MoveAbort:
    case Outcome::Success:
    case Outcome::ForgedDigest:
      break;
  }
  json::object status{{"status", outcome == Outcome::MoveAbort ? "failure" : "success"}};
  if (outcome == Outcome::MoveAbort) {
    status["error"] =
        "MoveAbort(MoveLocation { module: ModuleId { name: Identifier(\"liquidity_pool\") }, "
        "function: 3, instruction: 12, function_name: Some(\"update_merkle_root_state\") }, 4) in "
        "command 0";
  }
  // Only the top-level digest is forged; effects.transactionDigest still carries the real one.
  const json::value answered_digest =
      outcome == Outcome::ForgedDigest ? json::value(kForgedDigest) : json::value(digest);
  return json::value(json::object{{"digest", answered_digest},
                                  {"transaction", json::object{{"txSignatures", params[1]}}},
                                  {"rawTransaction", params[0]},
                                  {"effects", json::object{{"messageVersion", "v1"},
                                                           {"status", std::move(status)},
                                                           {"transactionDigest", digest}}},
                                  {"events", json::array{}},
                                  {"objectChanges", json::array{}},
                                  {"balanceChanges", json::array{}},
                                  {"confirmedLocalExecution", false}});
}

// Scenario is set before the handler is installed, so the first request already sees it. The
// handler holds its own shared_ptr, so the State lives as long as the handler does.
SuiNode::SuiNode(Scenario scenario)
    : state_(std::make_shared<State>()), server_(std::make_unique<test_http::Server>()) {
  state_->scenario = std::move(scenario);
  server_->set_handler([state = state_](const test_http::Request& r) { return state->handle(r); });
}

// Defaulted here, where State is a complete type.
SuiNode::~SuiNode() = default;

std::string SuiNode::url() const { return server_->url("/"); }

// The change runs under the lock, so it never overlaps an answer. It must not call this node's
// other accessors, which lock the same std::mutex.
void SuiNode::edit(const std::function<void(Scenario&)>& change) {
  std::lock_guard lock(state_->mutex);
  change(state_->scenario);
}

std::vector<Call> SuiNode::calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

// Takes one locked snapshot through calls() and keeps only the method names.
std::vector<std::string> SuiNode::methods() const {
  std::vector<std::string> out;
  for (const auto& c : calls()) out.push_back(c.method);
  return out;
}

std::vector<Executed> SuiNode::executed() const {
  std::lock_guard lock(state_->mutex);
  return state_->executed;
}

std::vector<std::string> SuiNode::refused() const {
  std::lock_guard lock(state_->mutex);
  return state_->refused;
}

// The predicate is tested before waiting, so this returns true at once if n was already reached.
// The count includes refused executions.
bool SuiNode::wait_for_executions(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->executions_received >= n; });
}

// A missing member, an unparsable object id or an unreadable price ends in an exception from at or
// value(). The scenario gets a single coin page, and its empty executions queue makes every
// execution Success.
Scenario SuiNode::from_vector_node(const json::value& node) {
  Scenario s;
  s.function = node.at("sui_getNormalizedMoveFunction");
  for (const auto& o : node.at("sui_multiGetObjects").as_array()) {
    // Keyed by canonical id text to match the lookups in object and objects.
    const auto id = sui::ObjectId::parse(o.at("data").at("objectId").as_string()).value();
    s.objects[id.to_string()] = o;
  }
  s.coin_pages.push_back(node.at("suix_getCoins"));
  s.gas_price = sui::json_rpc::read_u64(node.at("suix_getReferenceGasPrice")).value();
  return s;
}

}  // namespace tolvik::testing::sui_node
