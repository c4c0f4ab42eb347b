/*
 * Drives HttpSender against a local test server that replays queued replies, checking what each
 * answer becomes, how many POSTs reach the server and what the sender records. Each case builds
 * its sender with sender_for, runs one send to completion through send_once and flattens the
 * result with outcome, so results and errors compare as single strings. Replies are served in push
 * order, one per incoming request, which is how a test scripts a 429 followed by a success. The
 * retry-after parser is tested directly, and transport statistics are read back after sends to
 * check counts and pause totals.
 */
#include "rpc-client/src/http_sender.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "platform/http/client.hpp"
#include "platform/log/log.hpp"
#include "testing/heap.hpp"
#include "testing/json_bombs.hpp"
#include "testing/http/server.hpp"
#include "testing/run.hpp"

namespace {

using namespace std::chrono_literals;
using orvane_rpc_client::http_sender::HttpSender;
using orvane_rpc_client::http_sender::pause_after_too_many_requests;
using tolvik::testing::run;
using orvane_rpc_client_api::request::RpcRequest;
using tolvik::test_http::Reply;

// Params for getEpochInfo; each send parses this text into a fresh JSON value, and the same text
// reappears inside the posted bodies checked below.
const char* const kParams = R"([{"commitment":"finalized"}])";

// A sender with the source-chain client's 30 s time-out.
std::unique_ptr<HttpSender> sender_for(std::string url) {
  // value() throws if the sender cannot be built, so a construction failure ends the test at once;
  // even an unusable URL builds here and fails only when sent.
  return HttpSender::new_with_timeout(std::move(url), 30s).value();
}

// Runs one getEpochInfo send to completion on its own event loop and returns the result or the
// error.
orvane_rpc_client::rpc_sender::SendResult send_once(HttpSender& sender) {
  return run(sender.send(RpcRequest::GetEpochInfo, boost::json::parse(kParams)));
}

// Folds both arms into one comparable string: "ok " plus the compact JSON of the result, or "err "
// plus the error's debug text.
std::string outcome(const orvane_rpc_client::rpc_sender::SendResult& r) {
  if (r) return "ok " + boost::json::serialize(*r);
  return "err " + debug_text(r.error());
}

// A 429 whose body is "{}"; with no argument no retry-after header is sent, which the parser turns
// into the 500 ms default.
Reply too_many(std::optional<std::string> retry_after = std::nullopt) {
  Reply r = Reply::json("{}", 429);
  if (retry_after) r.headers.push_back({"retry-after", *retry_after});
  return r;
}

// The table pins the parser's contract: an optional '+' then ASCII digits, read as seconds and
// kept only below 120, so "119" pauses 119 s while "120" falls back to 500 ms. Spaces, a bare
// sign, fractions, dates, a stray byte and values too big for 64 bits all take the default. The
// zero-padded 23-digit 7 still gives 7 s, so the bound is on the value, not the digit count.
TEST(RetryAfter, PausesForSmallDecimalSecondsElseHalfASecond) {
  const struct {
    std::optional<std::string_view> value;
    std::chrono::milliseconds pause;
  } cases[] = {
      {std::nullopt, 500ms},
      {"0", 0ms},
      {"3", 3s},
      {"+5", 5s},
      {"119", 119s},
      {"120", 500ms},
      {"-1", 500ms},
      {" 3", 500ms},
      {"3 ", 500ms},
      {"+", 500ms},
      {"", 500ms},
      {"1.5", 500ms},
      {"Wed, 21 Oct 2015 07:28:00 GMT", 500ms},
      {"1234567890123456789012345", 500ms},
      {"18446744073709551616", 500ms},
      {"00000000000000000000007", 7s},
      {"3\x80", 500ms},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pause_after_too_many_requests(c.value), c.pause) << (c.value ? *c.value : "<none>");
  }
}

// One scripted exchange: the replies served in order, the expected flattened outcome, and posts,
// the number of requests the server must have received.
struct AnswerCase {
  const char* name;
  std::vector<Reply> replies;
  std::string outcome;
  std::size_t posts;
};

// Success is judged by the result member alone: id, version and a text or null error member are
// ignored, and a missing result or a null body yields null. Only an error object becomes an
// RpcError, and only code -32005 reads its data as numSlotsBehind, falling back to Empty when the
// data is missing or the count is negative.
TEST(HttpSender, TurnsAnswersIntoResultsOrErrors) {
  const AnswerCase cases[] = {
      {"result member", {Reply::json(R"({"jsonrpc":"2.0","id":0,"result":{"a":1}})")}, R"(ok {"a":1})", 1},
      {"foreign id and version", {Reply::json(R"({"jsonrpc":"1.0","id":77,"result":5})")}, "ok 5", 1},
      {"no result member", {Reply::json(R"({"jsonrpc":"2.0","id":0})")}, "ok null", 1},
      {"body null", {Reply::json("null")}, "ok null", 1},
      {"text error member ignored", {Reply::json(R"({"error":"bad","result":3})")}, "ok 3", 1},
      {"null error member ignored", {Reply::json(R"({"error":null})")}, "ok null", 1},
      {"429 then 200", {too_many("0"), Reply::json(R"({"result":1})")}, "ok 1", 2},
      // Refused answers are acted on by their status alone: a body that never
      // comes does not hold them up.
      {"429 with a stalled body, then 200",
       {Reply::raw_bytes(
            "HTTP/1.1 429 Too Many Requests\r\nretry-after: 0\r\ncontent-length: 100\r\n\r\n{",
            true),
        Reply::json(R"({"result":1})")},
       "ok 1", 2},
      {"500 with a stalled body",
       {Reply::raw_bytes(
           "HTTP/1.1 500 Internal Server Error\r\ncontent-length: 100\r\n\r\n{\"error\":", true)},
       R"(err Error { request: None, kind: Http(reqwest::Error { kind: Status(500), url: "http://127.0.0.1:PORT" }) })",
       1},
      {"node unhealthy with data",
       {Reply::json(R"({"error":{"code":-32005,"message":"m","data":{"numSlotsBehind":12}}})")},
       R"(err Error { request: None, kind: RpcError(RpcResponseError { code: -32005, message: "m", data: NodeUnhealthy { num_slots_behind: Some(12) } }) })",
       1},
      {"node unhealthy without data",
       {Reply::json(R"({"error":{"code":-32005,"message":"m"}})")},
       R"(err Error { request: None, kind: RpcError(RpcResponseError { code: -32005, message: "m", data: Empty }) })",
       1},
      {"node unhealthy with unreadable data",
       {Reply::json(R"({"error":{"code":-32005,"message":"m","data":{"numSlotsBehind":-1}}})")},
       R"(err Error { request: None, kind: RpcError(RpcResponseError { code: -32005, message: "m", data: Empty }) })",
       1},
      {"other code ignores data",
       {Reply::json(R"({"error":{"code":-32601,"message":"Method not found","data":[1]}})")},
       R"(err Error { request: None, kind: RpcError(RpcResponseError { code: -32601, message: "Method not found", data: Empty }) })",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per case keeps one case's queued replies and recorded requests out of the
    // next.
    tolvik::test_http::Server server;
    for (const auto& r : c.replies) server.push(r);
    auto sender = sender_for(server.url());
    // The stalled-body cases would otherwise end only at the 30 s time-out; finishing under 10 s
    // shows the status alone decided them.
    const auto started = std::chrono::steady_clock::now();
    const std::string got = outcome(send_once(*sender));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "well before the 30 s time-out";
    std::string expected = c.outcome;
    // Ports differ per run, so the expected text holds the word PORT and it is swapped for this
    // server's port before comparing.
    if (const auto at = expected.find("PORT"); at != std::string::npos) {
      expected.replace(at, 4, std::to_string(server.port()));
    }
    EXPECT_EQ(got, expected);
    const auto requests = server.requests();
    // Each retry reaches the server as its own request, so the 429 cases expect 2.
    EXPECT_EQ(requests.size(), c.posts);
    // Every attempt within one send repeats the first body byte for byte, so a retry reuses the
    // request id.
    for (const auto& q : requests) EXPECT_EQ(q.body, requests.front().body) << "one id per send";
  }
}

// The answer a peer can make cost the most: as long as the client reads, of the
// tiniest values. Its document would take over twenty times the text; the parse
// stops at the document limit instead, and one byte more is refused unread.
TEST(HttpSender, AnswersOfTinyValuesUpToTheLimitAreRefusedInBoundedMemory) {
  // The HTTP client's body limit; at_limit is built to exactly this many bytes.
  constexpr std::size_t kLimit = tolvik::http::kBodyLimit;
  // Tiny values fill most of the room after the prefix; spaces then pad to kLimit − 1 and the
  // closing brace brings the text to exactly kLimit, as the assert checks.
  std::string at_limit = R"({"jsonrpc":"2.0","id":0,"result":)" +
                         tolvik::testing::tiny_objects(kLimit - 64);
  at_limit.append(kLimit - 1 - at_limit.size(), ' ');
  at_limit += '}';
  ASSERT_EQ(at_limit.size(), kLimit);
  // One byte over the body limit.
  std::string past_limit = at_limit + ' ';

  tolvik::test_http::Server server;
  server.push(Reply::json(std::move(at_limit)));
  server.push(Reply::json(std::move(past_limit)));
  auto sender = sender_for(server.url());
  {
    // Tracks the heap's high-water mark during the first send only; stop() ends tracking and
    // returns the peak.
    tolvik::testing::HeapPeak heap;
    // This body passes the HTTP limit, so the failure must come from the parse reaching its
    // document memory limit, which the message names.
    const auto read = send_once(*sender);
    const std::size_t peak = heap.stop();
    ASSERT_FALSE(read);
    EXPECT_NE(debug_text(read.error()).find("answer larger than its memory limit of 67108864 bytes"),
              std::string::npos)
        << debug_text(read.error());
    // The body, the test server's copies of it and the document up to its limit.
    EXPECT_LT(peak, 128u << 20);
  }
  // The same sender's second send gets the oversized reply, which fails on the body limit before
  // any parse.
  const auto refused = send_once(*sender);
  ASSERT_FALSE(refused);
  EXPECT_NE(debug_text(refused.error()).find("body larger than the limit of 8388608 bytes"),
            std::string::npos)
      << debug_text(refused.error());
}

// An error member whose code is a string cannot be read as an RPC error, so it becomes a request
// error quoting the member and the reader's complaint.
TEST(HttpSender, UnreadableErrorMemberBecomesRequestErrorQuotingIt) {
  tolvik::test_http::Server server;
  server.push(Reply::json(R"({"error":{"code":"-32000","message":"x"}})"));
  auto sender = sender_for(server.url());
  auto r = send_once(*sender);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().display().starts_with(
      R"(RPC request error: Failed to deserialize RPC error response: {"code":"-32000","message":"x"} [invalid type: string "-32000", expected i64)"))
      << r.error().display();
}

// 404, 500 and 503 fail on their status even with a -32005 body, and neither the display nor the
// debug text repeats the URL's path or query.
TEST(HttpSender, RefusedStatusesFailAtOnceWithoutReadingTheBody) {
  for (const unsigned status : {404u, 500u, 503u}) {
    tolvik::test_http::Server server;
    server.push(Reply::json(R"({"error":{"code":-32005,"message":"m"}})", status));
    auto sender = sender_for(server.url("/secret/path?api-key=k"));
    auto r = send_once(*sender);
    ASSERT_FALSE(r);
    EXPECT_TRUE(std::holds_alternative<orvane_rpc_client_api::client_error::ErrorKind::Http>(
        r.error().kind.value()));
    const std::string text = r.error().display();
    EXPECT_NE(text.find(std::to_string(status)), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(debug_text(r.error()).find("api-key"), std::string::npos);
    // One request each: unlike 429, these statuses are not retried.
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

// Empty text, an array, a string and a truncated object all fail as decoding errors, while a body
// of null succeeds with null.
TEST(HttpSender, BodiesThatAreNotAMapFailAsDecodingErrors) {
  for (const char* body : {"", "[1,2]", "\"x\"", "{\"result\":"}) {
    tolvik::test_http::Server server;
    server.push(Reply::json(body));
    auto sender = sender_for(server.url());
    auto r = send_once(*sender);
    ASSERT_FALSE(r) << body;
    EXPECT_TRUE(r.error().display().starts_with("error decoding response body")) << r.error().display();
  }
}

// Code -32002 tries to read its data as a simulation result; with no data that read fails, is
// logged once at debug level, and the error carries empty data, which displays as the bare "; "
// ending.
TEST(HttpSender, PreflightFailureWithoutDataLogsOnceAndCarriesEmptyData) {
  tolvik::log::Capture logs;
  tolvik::test_http::Server server;
  server.push(Reply::json(R"({"error":{"code":-32002,"message":"m"}})"));
  auto sender = sender_for(server.url());
  auto r = send_once(*sender);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "RPC response error -32002: m; ");
  const auto lines = logs.messages(tolvik::log::Level::Debug);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Failed to deserialize RpcSimulateTransactionResult: Error(")) << lines[0];
}

TEST(HttpSender, RetriesTooManyRequestsFiveTimesThenFails) {
  tolvik::log::Capture logs;
  tolvik::test_http::Server server;
  // Six refusals cover the first attempt plus five retries; the sixth refusal's status becomes the
  // error.
  for (int i = 0; i < 6; ++i) server.push(too_many());
  auto sender = sender_for(server.url("/rpc?token=t"));
  auto r = send_once(*sender);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().display().starts_with("HTTP status client error (429 Too Many Requests)"))
      << r.error().display();
  EXPECT_EQ(server.requests().size(), 6u);

  const auto lines = logs.messages(tolvik::log::Level::Debug);
  // One log line per retry, none for the final refusal.
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // The count falls from 4 to 0: each line gives the retries left after the one it announces,
    // and each pause is the 500 ms default.
    EXPECT_NE(lines[static_cast<std::size_t>(i)].find(
                  ", " + std::to_string(4 - i) + " retries left, pausing for 500ms"),
              std::string::npos)
        << lines[static_cast<std::size_t>(i)];
    EXPECT_TRUE(lines[static_cast<std::size_t>(i)].starts_with("Too many requests: server responded with "));
    // The URL's query must not leak into the log.
    EXPECT_EQ(lines[static_cast<std::size_t>(i)].find("token"), std::string::npos);
  }
  const auto stats = sender->get_transport_stats();
  // request_count counts sends, not attempts, so six POSTs still record 1.
  EXPECT_EQ(stats.request_count, 1u);
  // Five pauses of 500 ms sum to 2500 ms; elapsed time includes them, hence at least that.
  EXPECT_EQ(stats.rate_limited_time, 2500ms);
  EXPECT_GE(stats.elapsed_time, 2500ms);
}

// A retried attempt resends id 0 unchanged and the next send takes id 1, so ids advance per send
// rather than per POST.
TEST(HttpSender, RetriedAttemptsRepeatTheSameBodyAndIdsCountUpPerSend) {
  tolvik::test_http::Server server;
  server.push(too_many("0"));
  server.push(Reply::json(R"({"result":1})"));
  server.push(Reply::json(R"({"result":2})"));
  auto sender = sender_for(server.url());
  ASSERT_TRUE(send_once(*sender));
  ASSERT_TRUE(send_once(*sender));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].body,
            R"({"jsonrpc":"2.0","id":0,"method":"getEpochInfo","params":[{"commitment":"finalized"}]})");
  EXPECT_EQ(requests[1].body, requests[0].body);
  EXPECT_EQ(requests[2].body,
            R"({"jsonrpc":"2.0","id":1,"method":"getEpochInfo","params":[{"commitment":"finalized"}]})");
  for (const auto& q : requests) {
    EXPECT_EQ(q.method, "POST");
    // Every attempt, retries included, carries the client header and the JSON content type.
    EXPECT_EQ(q.header("orvane-client"), "tolvik/2.1.6");
    EXPECT_EQ(q.header("content-type"), "application/json");
  }
  const auto stats = sender->get_transport_stats();
  EXPECT_EQ(stats.request_count, 2u);
  // retry-after "0" pauses for no time, so nothing is added despite the retry.
  EXPECT_EQ(stats.rate_limited_time, 0ms);
}

// The send is raced against a 100 ms timer; the server's 5 s delay lets the timer win, and the
// awaitable-or operator cancels the losing send.
TEST(HttpSender, AbandonedSendStillCountsInStatistics) {
  using namespace boost::asio::experimental::awaitable_operators;
  tolvik::test_http::Server server;
  Reply slow = Reply::json(R"({"result":1})");
  slow.delay = 5s;
  server.push(slow);
  auto sender = sender_for(server.url());
  run([&]() -> boost::asio::awaitable<void> {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 100ms);
    co_await (sender->send(RpcRequest::GetEpochInfo, boost::json::parse(kParams)) ||
              timer.async_wait(boost::asio::use_awaitable));
  }());
  // The count is still 1, so a send is counted when it begins, not when its answer arrives.
  EXPECT_EQ(sender->get_transport_stats().request_count, 1u);
}

// Text that is not a URL still yields a sender; each send fails with a builder error instead of
// connecting, and url() returns the text as given.
TEST(HttpSender, UnusableUrlFailsEverySendWithoutConnecting) {
  auto sender = sender_for("not a url");
  auto r = send_once(*sender);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().display().starts_with("builder error")) << r.error().display();
  EXPECT_EQ(sender->url(), "not a url");
}

}  // namespace
