// Answers no honest server sends: each ends the request with an error, in
// bounded time and memory, over plain and TLS connections alike.
#include <gtest/gtest.h>

#include <optional>

#include <fmt/format.h>

#include "testing/heap.hpp"
#include "testing/http/server.hpp"
#include "testing/http/test_ca.hpp"
#include "tests/platform/http/support.hpp"

namespace tolvik::http {
namespace {

using test_http::Reply;
using test_http::Server;
using test_http::TestCa;
using testing_support::make_client;
using testing_support::post;
using testing_support::TrustOnly;
using namespace std::chrono_literals;
using tolvik::testing::HeapPeak;

// Head of a chunked 200 answer with no body yet; the cases append chunk data after it, either once
// or over and over.
const std::string kChunked = "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n";
// A complete answer whose body "{}" ends exactly at its declared length of 2, used as the real
// answer after interim ones.
const std::string kFinalAnswer = "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\n{}";

// Returns n bare "100 Continue" interim answers back to back; nine of them break the client's
// bound of 8, while eight in the next test are still read.
std::string interim_answers(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "HTTP/1.1 100 Continue\r\n\r\n";
  return out;
}

// Cause expected from every case that ends on the body limit, whether the body is framed by
// length, by chunks or by the end of the stream.
constexpr const char* kLimitText = "body larger than the limit of 8388608 bytes";

TEST(HostileAnswer, ends_the_request_in_bounded_time_and_memory) {
  // One chunk of 65536 bytes, its size written as hex "10000". Each repeat adds 64 KiB of body, so
  // about 128 repeats cross the 8388608 bytes named in kLimitText.
  const std::string full_chunk =
      fmt::format("{:x}\r\n{}\r\n", 1u << 16, std::string(1u << 16, 'x'));
  // Bit flags: Both is Plain | Tls, so masking a row's value with the current transport tells
  // whether the row runs over it.
  enum Over { Plain = 1, Tls = 2, Both = 3 };
  // Moving the limit's worth costs time under the sanitizers, so each limit row
  // runs over one transport.
  const struct {
    const char* name;
    Over over;
    Reply reply;
    std::chrono::milliseconds timeout;
    ErrorKind kind;
    // An empty cause means the case expects the deadline instead: the loop then checks for
    // "operation timed out" and is_timeout().
    const char* cause;  // empty: the time-out
    // Upper bound on the peak heap measured while the request runs.
    std::size_t heap;   // bound on the heap the request may take
  } cases[] = {
      {"declared length far past the limit", Both,
       Reply::raw_bytes("HTTP/1.1 200 OK\r\ncontent-length: 1000000000000\r\n\r\n{", true), 60s,
       ErrorKind::Body, kLimitText, 4 << 20},
      {"declared length one byte past the limit", Plain,
       Reply::raw_bytes(
           fmt::format("HTTP/1.1 200 OK\r\ncontent-length: {}\r\n\r\n{{", kBodyLimit + 1), true),
       60s, ErrorKind::Body, kLimitText, 4 << 20},
      {"chunked body crossing the limit", Plain, Reply::endless(kChunked, full_chunk), 60s,
       ErrorKind::Body, kLimitText, 2 * kBodyLimit},
      {"body to the end of the stream crossing the limit", Tls,
       Reply::endless("HTTP/1.1 200 OK\r\n\r\n", std::string(1u << 16, 'x')), 60s, ErrorKind::Body,
       kLimitText, 2 * kBodyLimit},
      {"endless chunk extension", Plain, Reply::endless(kChunked + "1;a=", "b"), 60s,
       ErrorKind::Body, "error reading a body from connection: buffer overflow", 8 << 20},
      {"endless header block", Plain, Reply::endless("HTTP/1.1 200 OK\r\n", "x-a: 1\r\n"), 60s,
       ErrorKind::Request, "invalid HTTP answer: header limit exceeded", 8 << 20},
      {"endless interim answers, flat out", Both,
       Reply::endless("", "HTTP/1.1 100 Continue\r\n\r\n"), 60s, ErrorKind::Request,
       "invalid HTTP answer: more than 8 interim answers", 8 << 20},
      {"nine interim answers, then the real one", Plain,
       Reply::raw_bytes(interim_answers(9) + kFinalAnswer, true), 60s, ErrorKind::Request,
       "invalid HTTP answer: more than 8 interim answers", 8 << 20},
      // The one that keeps data waiting at every read until the deadline.
      {"endless chunked body of one-byte chunks, flat out", Both,
       Reply::endless(kChunked, "1\r\nx\r\n"), 500ms, ErrorKind::Body, "", 2 * kBodyLimit},
      {"a header field past the header limit", Plain,
       Reply::raw_bytes(fmt::format("HTTP/1.1 200 OK\r\nx-a: {}\r\n\r\n", std::string(2u << 20, 'v')),
                        true),
       60s, ErrorKind::Request, "invalid HTTP answer: header limit exceeded", 8 << 20},
  };
  // The CA outlives every TLS server below that is given a certificate from it.
  const TestCa ca;
  const TrustOnly trust(ca.file());
  for (const bool tls : {false, true}) {
    for (const auto& c : cases) {
      // Skips the rows that are not meant to run over this transport.
      if (!(c.over & (tls ? Tls : Plain))) continue;
      SCOPED_TRACE(fmt::format("{} over {}", c.name, tls ? "TLS" : "plain TCP"));
      std::optional<Server> server;
      if (tls) {
        server.emplace(ca.issue({"127.0.0.1"}));
      } else {
        server.emplace();
      }
      server->push(c.reply);
      // A fresh context and client for each row, so that no connection or pooled state carries
      // over from one case to the next.
      boost::asio::io_context context;
      Options options;
      options.timeout = c.timeout;
      const Client client = make_client(options);
      // The peak is taken from here until stop(), so it spans only the request.
      HeapPeak heap;
      const auto started = std::chrono::steady_clock::now();
      const auto answer = post(context, client, server->url("/rpc"));
      const auto elapsed = std::chrono::steady_clock::now() - started;
      const std::size_t peak = heap.stop();
      // Every case must fail; if one succeeds, the message prints the status it got.
      ASSERT_FALSE(answer) << "status " << answer->status;
      // Turns the empty cause of the deadline row into the text the time-out reports.
      const std::string cause = *c.cause ? c.cause : "operation timed out";
      EXPECT_EQ(answer.error().kind(), c.kind);
      EXPECT_EQ(answer.error().is_timeout(), !*c.cause);
      EXPECT_EQ(answer.error().cause(), cause);
      // Errors found by parsing must come well before the deadline, under 30 s of the 60 s set.
      // The one-byte-chunk row must run for at least its 500 ms and end before 1.5 s.
      if (*c.cause) {
        EXPECT_LT(elapsed, c.timeout / 2) << "well before the time-out";
      } else {
        EXPECT_GE(elapsed, c.timeout);
        EXPECT_LT(elapsed, c.timeout + 1s) << "within a second of the deadline";
      }
      EXPECT_LT(peak, c.heap) << "heap taken by the request";
    }
  }
}

// Fields of any length up to the header limit are read, wherever they stand;
// interim answers are read up to their bound. Beast's own field container
// throws on a field past 64 KiB, which would end the process.
TEST(HostileAnswer, long_fields_and_the_most_interim_answers_are_read) {
  // Name and value are 70000 bytes each, past Beast's 64 KiB bound, so a single field line is
  // about 140 KB.
  const std::string name(70'000, 'n');
  const std::string value(70'000, 'v');
  const std::string field = name + ": " + value + "\r\n";
  const struct {
    const char* name;
    std::string raw;
    // Only a field in the final answer's head shows up in the response. Fields in interim answers
    // or in trailers are read and then dropped.
    bool long_field_kept;
  } cases[] = {
      {"in the answer's head", "HTTP/1.1 200 OK\r\n" + field + "content-length: 2\r\n\r\n{}",
       true},
      {"in an interim answer", "HTTP/1.1 100 Continue\r\n" + field + "\r\n" + kFinalAnswer, false},
      {"in a chunked body's trailer",
       "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n" + field + "\r\n",
       false},
      {"after eight interim answers", interim_answers(8) + kFinalAnswer, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.push(Reply::raw_bytes(c.raw));
    boost::asio::io_context context;
    const auto answer = post(context, make_client(), server.url("/rpc"));
    ASSERT_TRUE(answer) << answer.error().debug();
    EXPECT_EQ(answer->status, 200u);
    EXPECT_EQ(answer->body, "{}");
    EXPECT_EQ(answer->header(name), c.long_field_kept ? std::optional<std::string_view>(value)
                                                      : std::nullopt);
  }
}

// The body's string grows to the limit and no further, however the body comes.
TEST(HostileAnswer, an_answer_at_the_limit_is_read_in_memory_of_its_size) {
  // A body of exactly the limit, read in full by each of the three ways of framing a body.
  const std::string body(kBodyLimit, 'x');
  std::string chunked = kChunked;
  // Chunks of 40000 bytes, written as hex "9c40"; the last one is shorter whenever the limit is
  // not a multiple of 40000. A zero-size chunk ends the body.
  for (std::size_t at = 0; at < body.size(); at += 40'000) {  // pieces of no power of two
    const std::string_view piece = std::string_view(body).substr(at, 40'000);
    chunked += fmt::format("{:x}\r\n{}\r\n", piece.size(), piece);
  }
  chunked += "0\r\n\r\n";
  const struct {
    const char* name;
    Reply reply;
  } cases[] = {
      {"declared length",
       Reply::raw_bytes(fmt::format("HTTP/1.1 200 OK\r\ncontent-length: {}\r\n\r\n{}",
                                    kBodyLimit, body))},
      {"chunked", Reply::raw_bytes(chunked)},
      {"to the end of the stream", Reply::raw_bytes("HTTP/1.1 200 OK\r\n\r\n" + body)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.push(c.reply);
    boost::asio::io_context context;
    const Client client = make_client();
    HeapPeak heap;
    const auto answer = post(context, client, server.url("/rpc"));
    const std::size_t peak = heap.stop();
    ASSERT_TRUE(answer) << answer.error().debug();
    EXPECT_EQ(answer->body.size(), kBodyLimit);
    // The capacity must not grow past the limit, so the string never doubles beyond the body's own
    // size while it fills.
    EXPECT_LE(answer->body.capacity(), kBodyLimit);
    // The body once, the connection's buffer and the test server's own copies.
    EXPECT_LT(peak, 2 * kBodyLimit);
  }
}

}  // namespace
}  // namespace tolvik::http
