/*
 * Carries each call to one node over HTTP POST. send numbers the call, serializes the JSON-RPC
 * body once, and posts it until an answer is not a 429 or the retries run out. A 2xx body goes to
 * read_answer, which yields the result value or a client error built from the answer's error
 * member, with error_data choosing the data variant by code. Every other status and every
 * transport failure becomes an HTTP error. Sends may run at once: ids come from an atomic counter,
 * StatsUpdater folds each send into stats_ under the exclusive lock, and get_transport_stats
 * copies them under a shared one.
 */
#include "rpc-client/src/http_sender.hpp"

#include <limits>
#include <mutex>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json/serialize.hpp>

#include "platform/core/duration.hpp"
#include "platform/json/read.hpp"
#include "platform/json/value_debug.hpp"
#include "platform/log/log.hpp"
#include "rpc-client-api/src/custom_error.hpp"
#include "rpc-client-api/src/error_object.hpp"
#include "rpc-client-api/src/response.hpp"
#include "sdk/src/version.hpp"

namespace orvane_rpc_client::http_sender {
namespace {

namespace asio = boost::asio;
namespace json = boost::json;
using orvane_rpc_client_api::client_error::Error;
using orvane_rpc_client_api::client_error::ErrorKind;
using orvane_rpc_client_api::request::RpcError;
using orvane_rpc_client_api::request::RpcResponseErrorData;

constexpr std::string_view kTarget = "orvane_rpc_client::http_sender";
constexpr std::string_view kClientTag = "tolvik";
// The first POST plus up to 5 retries: at most 6 POSTs per call.
constexpr int kRetries = 5;

// Only a successful answer's body is read: a refused one is acted on by its
// status alone, whatever its body holds or however slowly it comes.
bool successful(const tolvik::http::Response& head) noexcept {
  return head.status >= 200 && head.status <= 299;
}

Error http_error(tolvik::http::Error e) { return Error(ErrorKind(std::move(e))); }

Error decode_error(const std::string& url, std::string cause) {
  return http_error(tolvik::http::Error(tolvik::http::ErrorKind::Decode,
                                        tolvik::http::Client::redact(url), std::move(cause)));
}

// A missing "data" member is read as null. Code -32002 yields a preflight failure or, when the
// result does not read, a debug log line and Empty; -32005 yields NodeUnhealthy or, silently,
// Empty; any other code is Empty.
RpcResponseErrorData error_data(std::int64_t code, const json::object& error_member) {
  const json::value* data = error_member.if_contains("data");
  static const json::value null_value;
  const json::value& d = data ? *data : null_value;
  if (code == -32002) {
    auto r = orvane_rpc_client_api::response::read_simulate_transaction_result(d);
    if (r) return {RpcResponseErrorData::SendTransactionPreflightFailure{std::move(*r)}};
    tolvik::log::debug(kTarget, "Failed to deserialize RpcSimulateTransactionResult: {}",
                       r.error().debug());
    return {RpcResponseErrorData::Empty{}};
  }
  if (code == -32005) {
    auto r = orvane_rpc_client_api::custom_error::read_node_unhealthy_error_data(d);
    if (r) return {RpcResponseErrorData::NodeUnhealthy{r->num_slots_behind}};
  }
  return {RpcResponseErrorData::Empty{}};
}

// The call's result, or the error the answer carries.
rpc_sender::SendResult read_answer(const std::string& url, const std::string& body) {
  auto parsed = tolvik::json::from_text<json::value>(body);
  if (!parsed) return std::unexpected(decode_error(url, parsed.error().display()));
  json::value& answer = *parsed;
  // A bare null answer is a null result, not an error.
  if (answer.is_null()) return json::value();
  json::object* object = answer.if_object();
  if (!object) {
    // Names what came instead of a map: the sequence wording for an array, the string itself, "a
    // boolean" or "a number".
    const auto found = answer.is_array() ? tolvik::json::unexpected::sequence()
                       : answer.is_string()
                           ? tolvik::json::unexpected::string(answer.get_string())
                           : std::string(answer.is_bool() ? "a boolean" : "a number");
    return std::unexpected(decode_error(url, tolvik::json::Error::invalid_type(found, "a map")));
  }
  // The error member is looked at before result, so an answer with both is an error; an error
  // member that is not an object is ignored.
  if (const json::value* member = object->if_contains("error"); member && member->is_object()) {
    auto eo = orvane_rpc_client_api::error_object::read_rpc_error_object(*member);
    if (!eo) {
      // An error object that does not read becomes a request error quoting the member (bounded)
      // and the reader's reason.
      return std::unexpected(Error(ErrorKind(RpcError{RpcError::RpcRequestError{
          "Failed to deserialize RPC error response: " + tolvik::json::serialize_bounded(*member) +
          " [" + eo.error().display() + "]"}})));
    }
    auto data = error_data(eo->code, member->get_object());
    return std::unexpected(Error(ErrorKind(RpcError{
        RpcError::RpcResponseError{eo->code, std::move(eo->message), std::move(data)}})));
  }
  if (json::value* result = object->if_contains("result")) return std::move(*result);
  return json::value();
}

}  // namespace

std::chrono::milliseconds pause_after_too_many_requests(
    std::optional<std::string_view> retry_after) noexcept {
  constexpr std::chrono::milliseconds fallback{500};
  if (!retry_after) return fallback;
  std::string_view v = *retry_after;
  for (const char c : v) {
    // Any byte outside printable ASCII or tab falls back at once; tabs and spaces pass here but
    // fail the digit check below.
    if (!((c >= 0x20 && c <= 0x7e) || c == '\t')) return fallback;
  }
  // One leading '+' is allowed: "+5" gives 5000 ms, while "+" alone and "" fall back to 500 ms.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return fallback;
  std::uint64_t n = 0;
  for (const char c : v) {
    if (c < '0' || c > '9') return fallback;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Refuses a digit that would overflow n * 10 + digit, so a 25-digit value falls back instead
    // of wrapping.
    if (n > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return fallback;
    n = n * 10 + digit;
  }
  // "119" gives 119000 ms, "120" gives 500 ms, and "0" gives no pause at all.
  if (n > 119) return fallback;
  return std::chrono::seconds(n);
}

// Adds one send to the statistics when the send ends, however it ends: also
// when its caller abandons it and the coroutine frame is destroyed.
class HttpSender::StatsUpdater {
 public:
  // Taken when the send starts, so the elapsed time covers every POST and pause.
  explicit StatsUpdater(HttpSender& sender) noexcept
      : sender_(sender), start_(std::chrono::steady_clock::now()) {}
  StatsUpdater(const StatsUpdater&) = delete;
  StatsUpdater& operator=(const StatsUpdater&) = delete;
  ~StatsUpdater() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    // The exclusive lock keeps concurrent sends from losing updates and keeps readers from seeing
    // a half-written record.
    std::unique_lock lock(sender_.stats_mutex_);
    sender_.stats_.request_count += 1;
    sender_.stats_.elapsed_time += std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
    sender_.stats_.rate_limited_time += pause_;
  }
  // Called only after a pause completes, so a send abandoned mid-pause adds that time to
  // elapsed_time but not to rate_limited_time.
  void add_pause(std::chrono::nanoseconds d) noexcept { pause_ += d; }

 private:
  HttpSender& sender_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::nanoseconds pause_{0};
};

HttpSender::HttpSender(std::string url, std::shared_ptr<const tolvik::http::Client> client) noexcept
    : client_(std::move(client)), url_(std::move(url)) {}

std::expected<std::unique_ptr<HttpSender>, tolvik::http::Error> HttpSender::new_with_timeout(
    std::string url, std::chrono::milliseconds timeout) {
  auto headers = default_headers();
  if (!headers) {
    return std::unexpected(tolvik::http::Error(tolvik::http::ErrorKind::Builder, {},
                                               "client version: " + headers.error().display()));
  }
  auto client = tolvik::http::Client::build(tolvik::http::Options{
      .timeout = timeout, .default_headers = std::move(*headers), .pool_idle_timeout = timeout});
  if (!client) return std::unexpected(std::move(client.error()));
  return std::unique_ptr<HttpSender>(new HttpSender(
      std::move(url), std::make_shared<const tolvik::http::Client>(std::move(*client))));
}

std::expected<std::vector<tolvik::http::Header>, orvane_sha256_hasher::HashError>
HttpSender::default_headers() {
  auto version = orvane_version::Version::default_version();
  if (!version) return std::unexpected(std::move(version.error()));
  return std::vector<tolvik::http::Header>{
      {"orvane-client", std::string(kClientTag) + "/" + version->display()}};
}

rpc_sender::RpcTransportStats HttpSender::get_transport_stats() const {
  std::shared_lock lock(stats_mutex_);
  return stats_;
}

asio::awaitable<rpc_sender::SendResult> HttpSender::send(
    orvane_rpc_client_api::request::RpcRequest request, json::value params) {
  // Declared first so it is destroyed last, after every exit from the coroutine.
  StatsUpdater stats(*this);
  // Relaxed ordering still gives each concurrent send a distinct id, the first being 0.
  const std::uint64_t id = request_id_.fetch_add(1, std::memory_order_relaxed);
  const std::string body = json::serialize(
      orvane_rpc_client_api::request::build_request_json(request, id, std::move(params)));
  // A local copy keeps the client alive across the suspensions below.
  const std::shared_ptr<const tolvik::http::Client> client = client_;

  // Built outside the co_await expressions: g++ 12 mishandles braced lists there.
  const std::vector<tolvik::http::Header> headers{{"content-type", "application/json"}};
  int retries_left = kRetries;
  for (;;) {
    auto answer = co_await client->post(url_, body, headers, &successful);
    // Transport failures return at once and are never retried.
    if (!answer) co_return std::unexpected(http_error(std::move(answer.error())));
    const auto& response = *answer;
    if (successful(response)) {
      co_return read_answer(url_, response.body);
    }
    // Only 429 is retried: the sixth 429 in a row, with retries_left at 0, ends as a status error
    // below.
    if (response.status == 429 && retries_left > 0) {
      const auto pause = pause_after_too_many_requests(response.header("retry-after"));
      retries_left -= 1;
      tolvik::log::debug(kTarget,
                         "Too many requests: server responded with {}, {} retries left, pausing for {}",
                         tolvik::http::debug_text(response), retries_left,
                         tolvik::format_duration(pause));
      // The timer waits on this coroutine's executor, so the pause suspends only this send.
      asio::steady_timer timer(co_await asio::this_coro::executor, pause);
      co_await timer.async_wait(asio::use_awaitable);
      stats.add_pause(pause);
      continue;
    }
    // Any other non-2xx status, or a 429 after the retries, is reported with its status and reason
    // but no cause.
    co_return std::unexpected(http_error(tolvik::http::Error(
        tolvik::http::ErrorKind::Status, tolvik::http::Client::redact(url_), std::nullopt,
        response.status, response.reason)));
  }
}

}  // namespace orvane_rpc_client::http_sender
