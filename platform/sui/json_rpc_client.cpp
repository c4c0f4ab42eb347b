/*
 * Implements the Sui Client interface with JSON-RPC 2.0 POST requests to one URL. connect builds
 * the HTTP client and makes one rpc.discover call to check the node before handing the client out.
 * Every typed method builds its params array, sends it through call, and passes the result to a
 * json_rpc reader. A reader's message becomes an "unreadable answer" error naming the method. call
 * numbers requests with an atomic counter and logs only the redacted endpoint. It turns transport
 * failures, refused statuses, unparsable bodies and JSON-RPC error members into Error values.
 */
#include "platform/sui/json_rpc_client.hpp"

#include <fmt/format.h>

#include <boost/json.hpp>

#include "platform/core/debug.hpp"
#include "platform/json/document.hpp"
#include "platform/json/value_debug.hpp"
#include "platform/log/log.hpp"
#include "platform/sui/json_rpc_reader.hpp"

namespace tolvik::sui {
namespace {

namespace json = boost::json;
constexpr std::string_view kTarget = "sui_sdk::json_rpc_client";
// Method names as constants: g++ 12 rejects string literals in co_await expressions.
constexpr std::string_view kDiscover = "rpc.discover";
constexpr std::string_view kGasPrice = "suix_getReferenceGasPrice";
constexpr std::string_view kFunction = "sui_getNormalizedMoveFunction";
constexpr std::string_view kObjects = "sui_multiGetObjects";
constexpr std::string_view kCoins = "suix_getCoins";
constexpr std::string_view kExecute = "sui_executeTransactionBlock";

// A refused status is the error whatever the body says: it is not read.
bool body_wanted(const http::Response& head) noexcept {
  // Passed to http_.post as the body predicate. For example, 404 and 503 skip the body, while 200
  // and 302 read it.
  return head.status < 400 || head.status > 599;
}

// `why` may quote the node's answer: its control characters are escaped.
template <class T>
std::expected<T, Error> unreadable(std::string_view method, const std::string& why) {
  // The reader's message is escaped before it is put into the error, because it may hold text
  // copied from the answer.
  return std::unexpected(
      Error(fmt::format("unreadable answer to {}: {}", method, debug::escaped(why))));
}

}  // namespace

// Members are initialized in declaration order (http_, url_, endpoint_). endpoint_ reads url_
// after that member has taken the moved string.
JsonRpcClient::JsonRpcClient(std::string url, http::Client http)
    : http_(std::move(http)),
      url_(std::move(url)),
      endpoint_(http::Client::redact(url_)) {}

boost::asio::awaitable<std::expected<std::shared_ptr<JsonRpcClient>, Error>> JsonRpcClient::connect(
    std::string url, ClientOptions options) {
  auto http =
      http::Client::build(http::Options{options.request_timeout, {}, std::chrono::seconds(90)});
  if (!http) {
    co_return std::unexpected(Error("Sui client build failed", {http.error().display()}));
  }
  auto client = std::make_shared<JsonRpcClient>(std::move(url), std::move(*http));
  // rpc.discover is called with an empty params array.
  auto info = co_await client->call(kDiscover, json::array{});
  if (!info) co_return std::unexpected(Error::wrap("Sui client build failed", info.error()));
  // The lookups chain through null pointers, so a missing "info", a non-object "info" or a missing
  // "version" all leave `version` null.
  const auto* version = info->is_object() ? info->as_object().if_contains("info") : nullptr;
  version = version && version->is_object() ? version->as_object().if_contains("version") : nullptr;
  const auto* methods = info->is_object() ? info->as_object().if_contains("methods") : nullptr;
  // This is true only when "methods" is an array whose every element is an object with a string
  // "name". An empty array passes. The names are checked but not stored.
  bool methods_ok = methods && methods->is_array();
  if (methods_ok) {
    for (const auto& m : methods->as_array()) {
      const auto* name = m.is_object() ? m.as_object().if_contains("name") : nullptr;
      methods_ok = methods_ok && name && name->is_string();
    }
  }
  if (!version || !version->is_string() || !methods_ok) {
    co_return std::unexpected(
        Error("Sui client build failed",
              {fmt::format("the answer of {} to rpc.discover lacks info.version or methods[].name",
                           client->endpoint_)}));
  }
  // Set before the shared_ptr is returned, so no other holder can see the field still empty.
  client->node_version_ = std::string(version->as_string());
  co_return client;
}

boost::asio::awaitable<std::expected<json::value, Error>> JsonRpcClient::call(
    std::string_view method, json::array params) {
  // Relaxed ordering is enough because the id only has to be unique per request. It is not used to
  // order other memory. Ids start at 1.
  const auto id = next_id_.fetch_add(1, std::memory_order_relaxed);
  json::object request{
      {"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
  log::debug(kTarget, "request {} to {}", method, endpoint_);
  // Built outside the co_await expression: g++ 12 mishandles braced lists there.
  std::vector<http::Header> no_headers;
  auto response =
      co_await http_.post(url_, json::serialize(request), std::move(no_headers), &body_wanted);
  if (!response) co_return std::unexpected(Error(response.error().display()));
  // The status is checked before parsing, so a 4xx or 5xx reply yields the status error even
  // though body_wanted left its body unread.
  if (auto status = http::Client::error_for_status(url_, *response)) {
    co_return std::unexpected(Error(status->display()));
  }
  auto answer = tolvik::json::parse_document(response->body);
  // A JSON-RPC reply must be an object. A top-level array or a scalar is refused with "not an
  // object".
  if (!answer || !answer->is_object()) {
    co_return std::unexpected(
        Error(fmt::format("unreadable answer to {} from {}: {}", method, endpoint_,
                          answer ? std::string_view("not an object") : answer.error())));
  }
  auto& obj = answer->as_object();
  // An "error" member that is JSON null counts as absent, so the reply falls through to reading
  // "result".
  if (const auto* err = obj.if_contains("error"); err && !err->is_null()) {
    const auto* code = err->is_object() ? err->as_object().if_contains("code") : nullptr;
    const auto* msg = err->is_object() ? err->as_object().if_contains("message") : nullptr;
    // The code is serialized with a bound, or shown as "?" when it is missing. The message is
    // escaped when it is a string. Otherwise the whole error value is serialized with a bound.
    co_return std::unexpected(Error(fmt::format(
        "RPC error {} from {}: {}", code ? tolvik::json::serialize_bounded(*code) : "?", method,
        msg && msg->is_string() ? debug::escaped(msg->as_string())
                                : tolvik::json::serialize_bounded(*err))));
  }
  auto* result = obj.if_contains("result");
  // Only a missing "result" is an error. A present null result is returned as it is.
  if (!result) {
    co_return std::unexpected(
        Error(fmt::format("unreadable answer to {} from {}: no result", method, endpoint_)));
  }
  co_return std::move(*result);
}

boost::asio::awaitable<std::expected<std::uint64_t, Error>> JsonRpcClient::reference_gas_price() {
  auto r = co_await call(kGasPrice, {});
  if (!r) co_return std::unexpected(r.error());
  // read_u64 accepts a JSON unsigned or non-negative integer, or a decimal string.
  auto price = json_rpc::read_u64(*r);
  if (!price) co_return unreadable<std::uint64_t>(kGasPrice, price.error());
  co_return *price;
}

boost::asio::awaitable<std::expected<MoveFunction, Error>> JsonRpcClient::normalized_move_function(
    const ObjectId& package, std::string module, std::string function) {
  // Parameters built outside the co_await: g++ 12 rejects initializer lists inside it.
  json::array params;
  params.emplace_back(package.to_string());
  params.emplace_back(module);
  params.emplace_back(function);
  auto r = co_await call(kFunction, std::move(params));
  if (!r) co_return std::unexpected(r.error());
  auto f = json_rpc::read_move_function(*r);
  if (!f) co_return unreadable<MoveFunction>(kFunction, f.error());
  co_return std::move(*f);
}

boost::asio::awaitable<std::expected<std::vector<ObjectRead>, Error>>
JsonRpcClient::multi_get_objects(std::vector<ObjectId> ids) {
  json::array list;
  for (const auto& id : ids) list.emplace_back(id.to_string());
  json::object options;
  // Asks the node to include each object's owner, which read_objects requires for every entry that
  // is not an error.
  options["showOwner"] = true;
  json::array params;
  params.emplace_back(std::move(list));
  params.emplace_back(std::move(options));
  auto r = co_await call(kObjects, std::move(params));
  if (!r) co_return std::unexpected(r.error());
  auto objects = json_rpc::read_objects(*r);
  if (!objects) co_return unreadable<std::vector<ObjectRead>>(kObjects, objects.error());
  co_return std::move(*objects);
}

boost::asio::awaitable<std::expected<CoinPage, Error>> JsonRpcClient::coins(
    SuiAddress owner, std::string coin_type, std::optional<std::string> cursor) {
  json::array params;
  params.emplace_back(owner.to_string());
  params.emplace_back(coin_type);
  // A null cursor asks for the first page. Passing the previous page's next_cursor continues from
  // there. The fourth parameter is sent as null.
  params.emplace_back(cursor ? json::value(*cursor) : json::value(nullptr));
  params.emplace_back(nullptr);
  auto r = co_await call(kCoins, std::move(params));
  if (!r) co_return std::unexpected(r.error());
  auto page = json_rpc::read_coin_page(*r);
  if (!page) co_return unreadable<CoinPage>(kCoins, page.error());
  co_return std::move(*page);
}

boost::asio::awaitable<std::expected<ExecutionResponse, Error>> JsonRpcClient::execute_transaction(
    Bytes tx_bytes, std::vector<Bytes> signatures) {
  // execute_params sends the transaction and each signature as Base64, the show options, and
  // "WaitForEffectsCert".
  auto r = co_await call(kExecute, json_rpc::execute_params(tx_bytes, signatures));
  if (!r) co_return std::unexpected(r.error());
  auto answer = json_rpc::read_execution(*r);
  if (!answer) co_return unreadable<ExecutionResponse>(kExecute, answer.error());
  co_return std::move(*answer);
}

}  // namespace tolvik::sui
