// The one HTTP/1.1 client of the service (http and https), on Boost.Asio
// coroutines. Every caller (source-chain transport, the poller's own requests,
// the chat publisher, the Sui client, the EVM transports) goes through it.
//
// A Client owns a pool of kept-alive connections keyed by scheme, host and
// port, and its TLS context. It is safe to use from several coroutines on
// several threads at once; copies of a Client share one pool.
//
// Every peer is untrusted: an answer body is read only when the caller wants
// it, never grows past kBodyLimit, and the request time-out ends a request
// whatever the peer is sending.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace tolvik::http {

// The largest answer body the client reads (8 MiB), four times the largest real
// answer (a signatures answer for 10,000 signers is under 2 MB). Every answer
// read is JSON, and a document of tiny values takes up to twenty times its text
// in memory, so the limit is what bounds the keeper's memory against a peer.
// A larger declared length fails before anything is allocated; a streamed body
// fails as soon as it passes the limit. Either is a Body error.
inline constexpr std::size_t kBodyLimit = std::size_t{8} << 20;

struct Header {
  std::string name;
  std::string value;
};

struct Response {
  std::string endpoint;         // scheme://host:port of the request (see Client::redact)
  unsigned status = 0;
  std::string reason;           // reason phrase as the server sent it
  std::vector<Header> headers;  // in the order received
  std::string body;             // whole body, chunked or not; empty when left unread (see post)

  // First value of the header `name`, compared case-insensitively.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const noexcept;
};

// Response { url: "http://host:port", status: 429, headers: {"retry-after": "3"} }
// The body is not shown; the url is the endpoint only.
[[nodiscard]] std::string debug_text(const Response& response);

// What failed. The display text of each kind begins with its fixed message:
//   Builder  "builder error"                   (URL unusable, or the client cannot be built;
//                                               no connection made)
//   Request  "error sending request"           (connect, TLS, write, time-out, no answer)
//   Body     "request or response body error"  (answer cut short, body over kBodyLimit,
//                                               time-out while reading it)
//   Decode   "error decoding response body"    (callers' JSON decoding of a body)
//   Status   "HTTP status client error (404 Not Found)" / "HTTP status server error (500 Internal Server Error)"
//            any other status: "HTTP status error (301 Moved Permanently)"
// The reason phrase of a Status text is the standard one of the code; for a code
// without one, the `reason` the server sent, escaped as debug::escaped does.
enum class ErrorKind : std::uint8_t { Builder, Request, Body, Decode, Status };

class Error {
 public:
  Error(ErrorKind kind, std::string endpoint, std::optional<std::string> cause,
        unsigned status = 0, std::string reason = {}, bool timeout = false);

  [[nodiscard]] ErrorKind kind() const noexcept { return kind_; }
  // scheme://host:port of the request, never a path, query or credentials; empty when unknown.
  [[nodiscard]] const std::string& endpoint() const noexcept { return endpoint_; }
  [[nodiscard]] const std::optional<std::string>& cause() const noexcept { return cause_; }
  [[nodiscard]] unsigned status() const noexcept { return status_; }
  [[nodiscard]] bool is_timeout() const noexcept { return timeout_; }

  // "<message>[ for url (<endpoint>)][: <cause>]"
  [[nodiscard]] std::string display() const;
  // reqwest::Error { kind: Request, url: "http://host:port", source: "..." }
  [[nodiscard]] std::string debug() const;

 private:
  ErrorKind kind_;
  std::string endpoint_;
  std::optional<std::string> cause_;
  unsigned status_;
  std::string reason_;
  bool timeout_;
};

inline std::string debug_text(const Error& e) { return e.debug(); }

struct Options {
  // Total time for one request, from the name lookup to the last byte of the
  // answer that is read; when it runs out the request ends at once with the
  // time-out error, also while the peer is still sending or the lookup is still
  // running (see Client::post). None: no limit.
  std::optional<std::chrono::milliseconds> timeout;
  // Sent with every request, before the request's own headers.
  std::vector<Header> default_headers;
  // A pooled connection idle for longer than this is closed instead of reused.
  std::chrono::milliseconds pool_idle_timeout = std::chrono::seconds(90);
};

// Decides from an answer's status line and headers (its body still empty)
// whether the body is read.
using BodyWanted = bool (*)(const Response& head) noexcept;

class Client {
 public:
  // Builds the pool and the TLS client context. Fails with a Builder error
  // naming the cause when TLS cannot be set up. The system trust store
  // (SSL_CERT_FILE and SSL_CERT_DIR are honoured) is loaded at the first
  // HTTPS connection.
  [[nodiscard]] static std::expected<Client, Error> build(Options options = {});

  // POSTs `body` to `url` with Content-Type application/json unless `headers`
  // sets one. Redirects are not followed: a 3xx comes back as the answer. Any
  // status is an answer, not an error; see `error_for_status`. Up to 8 interim
  // (1xx) answers may come before it; one more is a Request error. A 101 is
  // the answer, and its connection, no longer HTTP, is closed.
  // The body is read when `wanted` is null or returns true for the head;
  // otherwise the answer comes back with an empty body and its connection is
  // closed (unless the answer has no body at all). Never throws; every failure
  // is an Error. Cancelling or abandoning the coroutine is safe at any moment
  // and releases its connection.
  //
  // Name lookups of one io_context share its one background thread and cannot
  // be stopped once begun: a request whose lookup outlasts its deadline ends at
  // the deadline all the same, but a hung name server holds up the lookups
  // queued behind it, so those requests time out too. A request that ends (at
  // its deadline or cancelled) cancels its lookup: one still queued never runs.
  [[nodiscard]] boost::asio::awaitable<std::expected<Response, Error>> post(
      std::string_view url, std::string body, std::vector<Header> headers = {},
      BodyWanted wanted = nullptr) const;

  // The Status error for a 4xx or 5xx answer of a request to `url`; nullopt otherwise.
  [[nodiscard]] static std::optional<Error> error_for_status(std::string_view url,
                                                             const Response& response);

  // scheme://host:port of `url` (default port filled in), or empty when it does not parse.
  [[nodiscard]] static std::string redact(std::string_view url);

 private:
  struct Pool;
  Client(std::shared_ptr<Pool> pool, std::shared_ptr<const Options> options) noexcept;

  std::shared_ptr<Pool> pool_;
  std::shared_ptr<const Options> options_;
};

}  // namespace tolvik::http
