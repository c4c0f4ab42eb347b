// A local HTTP/1.1 server for tests, on 127.0.0.1 with an ephemeral port.
//
// Each request is recorded (method, target, headers, body and the connection
// that carried it) and answered by the next scripted Reply or, when the script
// is used up, by the handler; with neither it answers 500 "no scripted reply".
// The server runs on a thread of its own, or on an executor given to it. The
// handler is called on the server's strand, one request at a time.
//
// The TLS variant takes a certificate chain and key, usually from a TestCa.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "platform/http/client.hpp"

namespace tolvik::test_http {

using Header = tolvik::http::Header;

struct Request {
  std::string method;
  std::string target;           // as on the request line: path and query
  std::vector<Header> headers;  // in the order received
  std::string body;
  std::size_t connection = 0;  // 1 for the first connection accepted, 2 for the next, ...
  std::chrono::steady_clock::time_point at{};  // when it was recorded, before any reply

  // First value of `name`, compared case-insensitively.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const noexcept;
};

struct Reply {
  enum class Action : std::uint8_t {
    Answer,  // answer, then serve the next request on the connection (unless it asked to close)
    AnswerThenClose,  // answer without announcing it, then close: a dropped kept-alive connection
    CloseWithoutAnswer,  // close as soon as the request is read
    Raw,                 // write `raw` as the whole answer, then close
    RawThenHold,  // write `raw`, then keep the connection open and silent until the peer leaves
    RawThenRepeat,  // write `raw`, then `repeat` over and over, flat out, until the peer leaves
  };

  Action action = Action::Answer;
  unsigned status = 200;
  std::string reason;           // empty: the standard phrase of `status`
  std::vector<Header> headers;  // after the framing header the server writes itself
  std::string body;
  std::optional<std::size_t> chunk_size;  // send the body chunked, in pieces of this many bytes
  std::chrono::milliseconds delay{0};     // wait before acting; a peer leaving meanwhile is noticed
  std::string raw;
  std::string repeat;

  [[nodiscard]] static Reply json(std::string body, unsigned status = 200);
  [[nodiscard]] static Reply close_without_answer();
  [[nodiscard]] static Reply raw_bytes(std::string bytes, bool hold_open = false);
  // `head`, then `piece` repeated without end: a body that never finishes.
  [[nodiscard]] static Reply endless(std::string head, std::string piece);
};

using Handler = std::function<Reply(const Request&)>;

struct TlsIdentity {
  std::string certificate_chain_pem;  // leaf first
  std::string private_key_pem;
};

class Server {
 public:
  // Runs on a thread of its own until destroyed.
  explicit Server(std::optional<TlsIdentity> tls = std::nullopt);
  // Runs on `executor` (through a strand of it). The destructor asks for the
  // listener and every connection to be closed without waiting for the
  // executor to do it; destroy the server before the executor's context.
  explicit Server(boost::asio::any_io_executor executor,
                  std::optional<TlsIdentity> tls = std::nullopt);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  [[nodiscard]] std::uint16_t port() const noexcept;
  // "http://127.0.0.1:<port><path>" (https for the TLS variant).
  [[nodiscard]] std::string url(std::string_view path = "/") const;

  // Appends to the script; each request takes the first reply left.
  void push(Reply reply);
  // Answers the requests the script does not cover. Thread-safe.
  void set_handler(Handler handler);

  [[nodiscard]] std::vector<Request> requests() const;
  [[nodiscard]] std::size_t connections_accepted() const;
  // Connections that have ended, by either side.
  [[nodiscard]] std::size_t connections_closed() const;

  // Wait until at least `n` requests were recorded / `n` connections ended;
  // false on time-out.
  [[nodiscard]] bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const;
  [[nodiscard]] bool wait_for_closed(std::size_t n, std::chrono::milliseconds timeout) const;

  struct State;
  struct Impl;

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<Impl> impl_;
  struct OwnThread;
  std::unique_ptr<OwnThread> own_;
};

}  // namespace tolvik::test_http
