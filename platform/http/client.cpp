// The exchange of one request and its answer over a pooled connection.
// The only file of the client that sees Boost.Beast.
#include "platform/http/client.hpp"

#include <poll.h>

#include <mutex>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>

#include <fmt/format.h>

#include "platform/http/pool.hpp"
#include "platform/http/request.hpp"
#include "platform/http/tls.hpp"
#include "platform/http/url.hpp"

namespace tolvik::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::uint32_t kHeaderLimit = 1u << 20;
// Interim 1xx answers a request may get before its real one.
constexpr int kInterimLimit = 8;
static_assert((kBodyLimit & (kBodyLimit - 1)) == 0, "the body's growth relies on a power of two");
// Unparsed bytes a connection may hold: a whole header block, or one chunk header.
constexpr std::size_t kBufferLimit = kHeaderLimit + (64u << 10);

}  // namespace

namespace detail {

struct Connection {
  std::optional<tcp::socket> plain;
  std::optional<asio::ssl::stream<tcp::socket>> tls;
  beast::flat_buffer buffer{kBufferLimit};

  tcp::socket& socket() { return tls ? tls->next_layer() : *plain; }
};

void ConnectionDeleter::operator()(Connection* connection) const noexcept { delete connection; }

bool idle_and_open(Connection& connection) noexcept {
  if (connection.buffer.size() != 0) return false;
  if (connection.tls && SSL_pending(connection.tls->native_handle()) > 0) return false;
  pollfd p{};
  p.fd = connection.socket().native_handle();
  p.events = POLLIN;
  return ::poll(&p, 1, 0) == 0;
}

// What copies of a Client share: the idle connections and the TLS context.
struct Shared {
  std::shared_ptr<IdlePool> idle;
  std::shared_ptr<asio::ssl::context> tls;
  std::once_flag trust_once;
  std::optional<std::string> trust_failure;  // set once the trust store failed to load

  // Loads the trust store on first use; false when it could not be loaded.
  bool trusting() {
    std::call_once(trust_once, [this] {
      if (auto loaded = load_trust_store(*tls); !loaded) trust_failure = std::move(loaded.error());
    });
    return !trust_failure;
  }
};

}  // namespace detail

struct Client::Pool {
  detail::Shared shared;
};

namespace {

using detail::Connection;
using detail::ConnectionPtr;
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

// Reads one answer into a Response of its own: the status line, the header
// fields in the order received (of any length up to the header limit; Beast's
// own field container throws on one past 64 KiB), and the body, which grows
// with the bytes received (the base parser enforces the body limit). Trailer
// fields are read and dropped. Nothing here throws into the I/O: a failure is
// an error code.
class AnswerParser final : public bhttp::basic_parser<false> {
 public:
  [[nodiscard]] Response& answer() noexcept { return answer_; }

 private:
  using error_code = beast::error_code;
  using string_view = beast::string_view;

  void on_request_impl(bhttp::verb, string_view, string_view, int, error_code& ec) override {
    ec = bhttp::error::bad_method;  // never called for an answer
  }
  void on_response_impl(int code, string_view reason, int, error_code& ec) override {
    answer_.status = static_cast<unsigned>(code);
    guarded(ec, [&] { answer_.reason.assign(reason.data(), reason.size()); });
  }
  void on_field_impl(bhttp::field, string_view name, string_view value, error_code& ec) override {
    if (is_header_done()) return;
    guarded(ec, [&] {
      answer_.headers.push_back(
          Header{std::string(name.data(), name.size()), std::string(value.data(), value.size())});
    });
  }
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(string_view body, error_code& ec) override {
    return append(body, ec);
  }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec) override {
    return append(body, ec);
  }
  void on_finish_impl(error_code&) override {}

  template <class F>
  static void guarded(error_code& ec, F&& f) noexcept {
    try {
      f();
    } catch (const std::exception&) {
      ec = make_error_code(std::errc::not_enough_memory);
    }
  }

  std::size_t append(string_view piece, error_code& ec) noexcept {
    std::string& body = answer_.body;
    guarded(ec, [&] {
      // Capacities are powers of two up to the limit (itself one), so the
      // string never holds more than the limit whatever its growth policy.
      if (body.size() + piece.size() > body.capacity()) {
        std::size_t capacity = std::max<std::size_t>(2 * body.capacity(), 64u << 10);
        while (capacity < body.size() + piece.size()) capacity *= 2;
        body.reserve(std::min(capacity, kBodyLimit));
      }
      body.append(piece.data(), piece.size());
    });
    return ec ? 0 : piece.size();
  }

  Response answer_;
};

// How far a request got; a failure or the time-out is classified by it.
enum class Step : std::uint8_t { Connect, Write, Header, Body };

struct Failure {
  Step step;
  std::string cause;
};

Failure failure(Step step, std::string_view what, const boost::system::error_code& ec) {
  if (ec == asio::error::operation_aborted) return Failure{step, "operation was canceled"};
  if (ec == bhttp::error::body_limit) {
    return Failure{step, fmt::format("body larger than the limit of {} bytes", kBodyLimit)};
  }
  const bool closed = ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message ||
                      ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
  if (closed && (step == Step::Header || step == Step::Body)) {
    return Failure{step, "connection closed before message completed"};
  }
  if (closed) return Failure{step, fmt::format("{}: connection closed by the server", what)};
  return Failure{step, fmt::format("{}: {}", what, ec.message())};
}

// Why a request was ended from outside its own steps.
enum class Stop : std::uint8_t { Deadline, Cancelled };

// Ends a request from outside: the deadline, or the caller's cancellation.
// Stopping closes the socket in use (an operation in flight ends at once; so
// does every later one) and ends the wait for a name lookup; no new
// connection is started after it. Touched only on the request's strand.
struct Watch {
  Connection* current = nullptr;
  asio::steady_timer* lookup = nullptr;
  std::optional<Stop> stopped;

  void stop(Stop why) noexcept {
    if (!stopped) stopped = why;
    boost::system::error_code ignored;
    if (current != nullptr) current->socket().close(ignored);
    if (lookup != nullptr) lookup->cancel();
  }
};

// Points the watch at the connection in use while this scope lasts.
class WatchingConnection {
 public:
  explicit WatchingConnection(Watch& watch, Connection* connection = nullptr) noexcept
      : watch_(watch) {
    set(connection);
  }
  ~WatchingConnection() { watch_.current = nullptr; }
  WatchingConnection(const WatchingConnection&) = delete;
  WatchingConnection& operator=(const WatchingConnection&) = delete;
  void set(Connection* connection) noexcept { watch_.current = connection; }

 private:
  Watch& watch_;
};

// Points the watch at a lookup's wait while this scope lasts.
class WatchingLookup {
 public:
  WatchingLookup(Watch& watch, asio::steady_timer& wait) noexcept : watch_(watch) {
    watch_.lookup = &wait;
  }
  ~WatchingLookup() { watch_.lookup = nullptr; }
  WatchingLookup(const WatchingLookup&) = delete;
  WatchingLookup& operator=(const WatchingLookup&) = delete;

 private:
  Watch& watch_;
};

Failure stopped(const Watch& watch, Step step) {
  return Failure{step, watch.stopped == Stop::Deadline ? "operation timed out"
                                                       : "operation was canceled"};
}

using Resolved = std::tuple<boost::system::error_code, tcp::resolver::results_type>;

// Looks up `target`'s host. Asio runs every lookup of a context on its one
// background thread, where nothing can stop a lookup once it has begun; so the
// request waits on a timer that the lookup's end or the watch ends, whichever
// comes first, and a result that comes later is thrown away. A hung name
// server therefore still holds up every lookup queued behind it, but each
// request ends at its own deadline, and a lookup given up on before its turn
// is cancelled: it never runs.
asio::awaitable<Resolved> look_up(const detail::Target& target, Watch& watch) {
  const auto strand = co_await asio::this_coro::executor;
  struct Lookup {
    explicit Lookup(const asio::any_io_executor& io)
        : resolver(io), wake(io, asio::steady_timer::time_point::max()) {}
    tcp::resolver resolver;
    asio::steady_timer wake;
    std::optional<Resolved> result;
  };
  auto lookup = std::make_shared<Lookup>(strand);
  lookup->resolver.async_resolve(
      target.host, std::to_string(target.port),
      asio::bind_executor(strand, [lookup](const boost::system::error_code& ec,
                                           tcp::resolver::results_type results) {
        lookup->result.emplace(ec, std::move(results));
        lookup->wake.cancel();
      }));
  WatchingLookup watching(watch, lookup->wake);
  (void)co_await lookup->wake.async_wait(use_tuple);
  if (!lookup->result) {
    lookup->resolver.cancel();
    co_return Resolved{asio::error::operation_aborted, {}};
  }
  co_return std::move(*lookup->result);
}

asio::awaitable<std::expected<ConnectionPtr, Failure>> connect(const detail::Target& target,
                                                               detail::Shared& shared,
                                                               Watch& watch,
                                                               const asio::any_io_executor& io) {
  if (watch.stopped) co_return std::unexpected(stopped(watch, Step::Connect));
  ConnectionPtr connection(new Connection);
  auto& socket = connection->plain.emplace(io);
  WatchingConnection watching(watch, connection.get());
  if (target.host_is_ip) {
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(target.host, ec);
    if (ec) co_return std::unexpected(failure(Step::Connect, "invalid address", ec));
    const auto [cec] =
        co_await socket.async_connect(tcp::endpoint(address, target.port), use_tuple);
    if (cec) co_return std::unexpected(failure(Step::Connect, "tcp connect error", cec));
  } else {
    const auto [rec, results] = co_await look_up(target, watch);
    if (rec) co_return std::unexpected(failure(Step::Connect, "dns error", rec));
    boost::system::error_code cec = asio::error::host_not_found;
    for (const auto& entry : results) {
      if (watch.stopped) co_return std::unexpected(stopped(watch, Step::Connect));
      boost::system::error_code ignored;
      socket.close(ignored);
      std::tie(cec) = co_await socket.async_connect(entry.endpoint(), use_tuple);
      if (!cec) break;
    }
    if (cec) co_return std::unexpected(failure(Step::Connect, "tcp connect error", cec));
  }
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  if (!target.tls) co_return connection;

  if (!shared.trusting()) {
    co_return std::unexpected(Failure{
        Step::Connect, "TLS error: the trust store cannot be loaded: " + *shared.trust_failure});
  }
  auto& tls = connection->tls.emplace(std::move(socket), *shared.tls);
  connection->plain.reset();
  SSL* ssl = tls.native_handle();
  if (target.host_is_ip) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), target.host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, target.host.c_str());
    SSL_set1_host(ssl, target.host.c_str());
  }
  const auto [hec] = co_await tls.async_handshake(asio::ssl::stream_base::client, use_tuple);
  if (hec) {
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK) {
      co_return std::unexpected(
          Failure{Step::Connect, fmt::format("TLS handshake error: certificate verify failed: {}",
                                             X509_verify_cert_error_string(verified))});
    }
    co_return std::unexpected(failure(Step::Connect, "TLS handshake error", hec));
  }
  co_return connection;
}

struct Exchanged {
  Response response;
  bool reusable = false;
};

template <class Stream>
asio::awaitable<std::expected<void, Failure>> write_request(Stream& stream, const std::string& head,
                                                            const std::string& body) {
  const std::array buffers{asio::buffer(head), asio::buffer(body)};
  const auto [ec, n] = co_await asio::async_write(stream, buffers, use_tuple);
  if (ec) co_return std::unexpected(failure(Step::Write, "error writing request", ec));
  co_return std::expected<void, Failure>{};
}

template <class Stream>
asio::awaitable<std::expected<Exchanged, Failure>> read_answer(Stream& stream,
                                                               Connection& connection, Step& step,
                                                               BodyWanted wanted) {
  std::optional<AnswerParser> parser;
  step = Step::Header;
  // Interim 1xx answers (other than 101) precede the real one; a few at most.
  for (int interim = 0;; ++interim) {
    if (interim > kInterimLimit) {
      co_return std::unexpected(Failure{
          Step::Header,
          fmt::format("invalid HTTP answer: more than {} interim answers", kInterimLimit)});
    }
    parser.emplace();
    parser->body_limit(boost::none);  // a declared length is judged below, once the body is wanted
    parser->header_limit(kHeaderLimit);
    const auto [ec, n] =
        co_await bhttp::async_read_header(stream, connection.buffer, *parser, use_tuple);
    if (ec) co_return std::unexpected(failure(Step::Header, "invalid HTTP answer", ec));
    const unsigned status = parser->answer().status;
    if (status < 100 || status > 199 || status == 101) break;
  }

  if (!parser->is_done() && (wanted == nullptr || wanted(parser->answer()))) {
    step = Step::Body;
    if (const auto length = parser->content_length(); length && *length > kBodyLimit) {
      co_return std::unexpected(failure(Step::Body, "", bhttp::error::body_limit));
    }
    parser->body_limit(kBodyLimit);
    auto [ec, n] = co_await bhttp::async_read(stream, connection.buffer, *parser, use_tuple);
    // A TLS peer that closes without close_notify ends a body that runs to the end of the stream.
    if (ec == asio::ssl::error::stream_truncated && parser->need_eof()) {
      ec = {};
      parser->put_eof(ec);
    }
    if (ec) {
      co_return std::unexpected(failure(Step::Body, "error reading a body from connection", ec));
    }
  }
  // Only a whole final answer leaves the connection ready for the next request:
  // not one whose body was left unread, nor a 101, after which the peer speaks
  // another protocol. The connection of any other is closed with it.
  const bool reusable = parser->is_done() && parser->answer().status >= 200 &&
                        parser->keep_alive() && !parser->need_eof() &&
                        connection.buffer.size() == 0;
  co_return Exchanged{std::move(parser->answer()), reusable};
}

asio::awaitable<std::expected<void, Failure>> write_on(Connection& c, const std::string& head,
                                                       const std::string& body) {
  if (c.tls) co_return co_await write_request(*c.tls, head, body);
  co_return co_await write_request(*c.plain, head, body);
}

asio::awaitable<std::expected<Exchanged, Failure>> read_on(Connection& c, Step& step,
                                                           BodyWanted wanted) {
  if (c.tls) co_return co_await read_answer(*c.tls, c, step, wanted);
  co_return co_await read_answer(*c.plain, c, step, wanted);
}

struct Attempt {
  detail::Shared& shared;
  const detail::Target& target;
  const std::string& head;
  const std::string& body;
  BodyWanted wanted;
  Watch& watch;
  asio::any_io_executor io;  // the caller's: sockets are made on it
  Step& step;
};

// Connect or reuse, write, read. The watch ends it at the operation in flight;
// the connection is then dropped with it.
asio::awaitable<std::expected<Exchanged, Failure>> attempt(Attempt& a) {
  const detail::PoolKey key{&asio::query(a.io, asio::execution::context), a.target.tls,
                            a.target.host, a.target.port};
  WatchingConnection watching(a.watch);
  ConnectionPtr connection = a.shared.idle->take(key);
  const bool reused = connection != nullptr;
  if (!connection) {
    auto fresh = co_await connect(a.target, a.shared, a.watch, a.io);
    if (!fresh) co_return std::unexpected(std::move(fresh.error()));
    connection = std::move(*fresh);
  }
  watching.set(connection.get());
  a.step = Step::Write;
  auto written = co_await write_on(*connection, a.head, a.body);
  // A kept-alive connection that the server has closed fails on the write;
  // nothing of the request can have been processed, so it goes once more on a
  // new connection.
  if (!written && reused && !a.watch.stopped) {
    watching.set(nullptr);
    connection.reset();
    a.step = Step::Connect;
    auto fresh = co_await connect(a.target, a.shared, a.watch, a.io);
    if (!fresh) co_return std::unexpected(std::move(fresh.error()));
    connection = std::move(*fresh);
    watching.set(connection.get());
    a.step = Step::Write;
    written = co_await write_on(*connection, a.head, a.body);
  }
  if (!written) co_return std::unexpected(std::move(written.error()));

  auto answer = co_await read_on(*connection, a.step, a.wanted);
  // Once stopped, the socket is closed and whatever ended the read (a TLS
  // stream cut short reads as the end of the body) is the stop's.
  if (a.watch.stopped) co_return std::unexpected(stopped(a.watch, a.step));
  if (answer && answer->reusable) {
    watching.set(nullptr);
    a.shared.idle->put(key, std::move(connection));
  }
  co_return answer;
}

Error to_error(Failure f, const std::string& endpoint, const Watch& watch) {
  const ErrorKind kind = f.step == Step::Body ? ErrorKind::Body : ErrorKind::Request;
  if (watch.stopped == Stop::Deadline) {
    return Error(kind, endpoint, "operation timed out", 0, {}, true);
  }
  if (watch.stopped) f = stopped(watch, f.step);
  return Error(kind, endpoint, std::move(f.cause));
}

// One request, on the strand it was spawned on, which the deadline's handler
// and the caller's cancellation share.
asio::awaitable<std::expected<Response, Error>> exchange(std::shared_ptr<detail::Shared> shared,
                                                         std::shared_ptr<const Options> options,
                                                         std::string url, std::string body,
                                                         std::vector<Header> headers,
                                                         BodyWanted wanted,
                                                         asio::any_io_executor io,
                                                         std::shared_ptr<Watch> watch) {
  std::string endpoint;
  Step step = Step::Connect;
  try {
    auto target = detail::parse_target(url);
    if (!target) {
      co_return std::unexpected(Error(ErrorKind::Builder, std::move(target.error().endpoint),
                                      std::move(target.error().cause)));
    }
    endpoint = target->endpoint;
    auto head = detail::request_head(*target, options->default_headers, headers, body.size());
    if (!head) co_return std::unexpected(Error(ErrorKind::Builder, endpoint, head.error()));

    std::optional<asio::steady_timer> deadline;
    if (options->timeout) {
      deadline.emplace(co_await asio::this_coro::executor, *options->timeout);
      deadline->async_wait([watch](const boost::system::error_code& ec) {
        if (!ec) watch->stop(Stop::Deadline);
      });
    }
    Attempt a{*shared, *target, *head, body, wanted, *watch, std::move(io), step};
    auto answer = co_await attempt(a);
    if (!answer) co_return std::unexpected(to_error(std::move(answer.error()), endpoint, *watch));
    answer->response.endpoint = endpoint;
    co_return std::move(answer->response);
  } catch (const boost::system::system_error& e) {
    co_return std::unexpected(to_error(failure(step, "error", e.code()), endpoint, *watch));
  } catch (const std::exception& e) {
    co_return std::unexpected(Error(ErrorKind::Request, endpoint, std::string(e.what())));
  }
}

// Clears a cancellation slot when the scope ends.
class SlotGuard {
 public:
  explicit SlotGuard(asio::cancellation_slot slot) noexcept : slot_(slot) {}
  ~SlotGuard() {
    if (slot_.is_connected()) slot_.clear();
  }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

 private:
  asio::cancellation_slot slot_;
};

// Every request runs on a strand of the caller's executor (which may have
// several threads), shared with its deadline's handler. The caller's
// cancellation reaches it through the watch, dispatched onto that strand by a
// handler that owns what it touches: a cancellation racing the answer finds
// the watch alive whichever comes first. (co_spawn's own forwarding would
// keep a pointer into the finished request's handler.)
asio::awaitable<std::expected<Response, Error>> post_on(std::shared_ptr<detail::Shared> shared,
                                                        std::shared_ptr<const Options> options,
                                                        std::string url, std::string body,
                                                        std::vector<Header> headers,
                                                        BodyWanted wanted) {
  const auto io = co_await asio::this_coro::executor;
  auto slot = (co_await asio::this_coro::cancellation_state).slot();
  try {
    const auto strand = asio::make_strand(io);
    auto watch = std::make_shared<Watch>();
    SlotGuard guard(slot);
    if (slot.is_connected()) {
      slot.assign([watch, strand](asio::cancellation_type) {
        asio::dispatch(strand, [watch] { watch->stop(Stop::Cancelled); });
      });
    }
    co_return co_await asio::co_spawn(
        strand,
        exchange(std::move(shared), std::move(options), std::move(url), std::move(body),
                 std::move(headers), wanted, io, watch),
        asio::bind_cancellation_slot(asio::cancellation_slot(), asio::use_awaitable));
  } catch (const std::exception& e) {  // no memory left to start the request
    co_return std::unexpected(Error(ErrorKind::Request, {}, std::string(e.what())));
  }
}

}  // namespace

std::expected<Client, Error> Client::build(Options options) {
  try {
    auto tls = detail::make_tls_context();
    if (!tls) {
      return std::unexpected(
          Error(ErrorKind::Builder, {}, "the TLS context cannot be set up: " + tls.error()));
    }
    auto pool = std::make_shared<Pool>();
    pool->shared.idle = std::make_shared<detail::IdlePool>(options.pool_idle_timeout);
    pool->shared.tls = std::move(*tls);
    return Client(std::move(pool), std::make_shared<const Options>(std::move(options)));
  } catch (const std::exception& e) {
    return std::unexpected(Error(ErrorKind::Builder, {}, std::string(e.what())));
  }
}

Client::Client(std::shared_ptr<Pool> pool, std::shared_ptr<const Options> options) noexcept
    : pool_(std::move(pool)), options_(std::move(options)) {}

asio::awaitable<std::expected<Response, Error>> Client::post(std::string_view url, std::string body,
                                                             std::vector<Header> headers,
                                                             BodyWanted wanted) const {
  return post_on(std::shared_ptr<detail::Shared>(pool_, &pool_->shared), options_,
                 std::string(url), std::move(body), std::move(headers), wanted);
}

}  // namespace tolvik::http
