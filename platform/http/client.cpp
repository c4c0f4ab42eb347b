// The exchange of one request and its answer over a pooled connection.
// The only file of the client that sees Boost.Beast.
#include "platform/http/client.hpp"

#include <poll.h>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <fmt/format.h>

#include "platform/http/pool.hpp"
#include "platform/http/request.hpp"
#include "platform/http/url.hpp"

namespace tolvik::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

namespace detail {

struct Connection {
  std::optional<beast::tcp_stream> plain;
  std::optional<beast::ssl_stream<beast::tcp_stream>> tls;
  beast::flat_buffer buffer;

  beast::tcp_stream& lowest() { return tls ? beast::get_lowest_layer(*tls) : *plain; }
};

void ConnectionDeleter::operator()(Connection* connection) const noexcept { delete connection; }

bool idle_and_open(Connection& connection) noexcept {
  if (connection.buffer.size() != 0) return false;
  if (connection.tls && SSL_pending(connection.tls->native_handle()) > 0) return false;
  pollfd p{};
  p.fd = connection.lowest().socket().native_handle();
  p.events = POLLIN;
  return ::poll(&p, 1, 0) == 0;
}

}  // namespace detail

namespace detail {

// What copies of a Client share: the idle connections and the TLS context.
struct Shared {
  explicit Shared(std::chrono::milliseconds idle_timeout)
      : idle(std::make_shared<detail::IdlePool>(idle_timeout)) {}

  // The TLS client context, made on first use: it loads the system trust store
  // (SSL_CERT_FILE and SSL_CERT_DIR are honoured).
  asio::ssl::context* tls_context() {
    std::call_once(tls_once, [this] {
      try {
        auto ctx = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
        ctx->set_default_verify_paths();
        ctx->set_verify_mode(asio::ssl::verify_peer);
        tls = std::move(ctx);
      } catch (const std::exception&) {
        tls.reset();
      }
    });
    return tls.get();
  }

  std::shared_ptr<detail::IdlePool> idle;
  std::once_flag tls_once;
  std::unique_ptr<asio::ssl::context> tls;
};

}  // namespace detail

struct Client::Pool {
  explicit Pool(std::chrono::milliseconds idle_timeout) : shared(idle_timeout) {}
  detail::Shared shared;
};

namespace {

using detail::Connection;
using detail::ConnectionPtr;
using Clock = std::chrono::steady_clock;
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

enum class Step : std::uint8_t { Connect, Write, Header, Body };

struct Failure {
  Step step;
  std::string cause;
  bool timeout = false;
};

Failure failure(Step step, std::string_view what, const boost::system::error_code& ec) {
  if (ec == beast::error::timeout) return Failure{step, "operation timed out", true};
  if (ec == asio::error::operation_aborted) return Failure{step, "operation was canceled"};
  const bool closed = ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message ||
                      ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
  if (closed && (step == Step::Header || step == Step::Body)) {
    return Failure{step, "connection closed before message completed"};
  }
  if (closed) return Failure{step, fmt::format("{}: connection closed by the server", what)};
  return Failure{step, fmt::format("{}: {}", what, ec.message())};
}

void arm(beast::tcp_stream& stream, const std::optional<Clock::time_point>& deadline) {
  if (deadline) {
    stream.expires_at(*deadline);
  } else {
    stream.expires_never();
  }
}

asio::awaitable<std::expected<ConnectionPtr, Failure>> connect(
    const detail::Target& target, detail::Shared& pool, const std::optional<Clock::time_point>& deadline) {
  const auto executor = co_await asio::this_coro::executor;
  ConnectionPtr connection(new Connection);
  auto& stream = connection->plain.emplace(executor);
  arm(stream, deadline);
  if (target.host_is_ip) {
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(target.host, ec);
    if (ec) co_return std::unexpected(failure(Step::Connect, "invalid address", ec));
    const auto [cec] = co_await stream.async_connect(tcp::endpoint(address, target.port), use_tuple);
    if (cec) co_return std::unexpected(failure(Step::Connect, "tcp connect error", cec));
  } else {
    tcp::resolver resolver(executor);
    const auto [rec, results] =
        co_await resolver.async_resolve(target.host, std::to_string(target.port), use_tuple);
    if (rec) co_return std::unexpected(failure(Step::Connect, "dns error", rec));
    arm(stream, deadline);
    const auto [cec, endpoint] = co_await stream.async_connect(results, use_tuple);
    if (cec) co_return std::unexpected(failure(Step::Connect, "tcp connect error", cec));
  }
  boost::system::error_code ignored;
  stream.socket().set_option(tcp::no_delay(true), ignored);
  if (!target.tls) co_return connection;

  asio::ssl::context* context = pool.tls_context();
  if (context == nullptr) {
    co_return std::unexpected(Failure{Step::Connect, "TLS error: the TLS context cannot be set up"});
  }
  auto& tls = connection->tls.emplace(std::move(stream), *context);
  connection->plain.reset();
  SSL* ssl = tls.native_handle();
  if (target.host_is_ip) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), target.host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl, target.host.c_str());
    SSL_set1_host(ssl, target.host.c_str());
  }
  arm(beast::get_lowest_layer(tls), deadline);
  const auto [hec] = co_await tls.async_handshake(asio::ssl::stream_base::client, use_tuple);
  if (hec) {
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK && hec != beast::error::timeout) {
      co_return std::unexpected(Failure{
          Step::Connect, fmt::format("TLS handshake error: certificate verify failed: {}",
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
asio::awaitable<std::expected<void, Failure>> write_request(Stream& stream, Connection& connection,
                                                            const std::string& head,
                                                            const std::string& body,
                                                            const std::optional<Clock::time_point>& deadline) {
  arm(connection.lowest(), deadline);
  const std::array buffers{asio::buffer(head), asio::buffer(body)};
  const auto [ec, n] = co_await asio::async_write(stream, buffers, use_tuple);
  if (ec) co_return std::unexpected(failure(Step::Write, "error writing request", ec));
  co_return std::expected<void, Failure>{};
}

template <class Stream>
asio::awaitable<std::expected<Exchanged, Failure>> read_answer(Stream& stream, Connection& connection,
                                                               const std::optional<Clock::time_point>& deadline) {
  std::optional<bhttp::response_parser<bhttp::string_body>> parser;
  // Interim 1xx answers (other than 101) precede the real one.
  for (;;) {
    parser.emplace();
    parser->body_limit(boost::none);
    parser->header_limit(1u << 20);
    arm(connection.lowest(), deadline);
    const auto [ec, n] = co_await bhttp::async_read_header(stream, connection.buffer, *parser, use_tuple);
    if (ec) co_return std::unexpected(failure(Step::Header, "invalid HTTP answer", ec));
    const unsigned status = parser->get().result_int();
    if (status < 100 || status > 199 || status == 101) break;
  }
  arm(connection.lowest(), deadline);
  auto [ec, n] = co_await bhttp::async_read(stream, connection.buffer, *parser, use_tuple);
  // A TLS peer that closes without close_notify ends a body that runs to the end of the stream.
  if (ec == asio::ssl::error::stream_truncated && parser->need_eof()) {
    ec = {};
    parser->put_eof(ec);
  }
  if (ec) co_return std::unexpected(failure(Step::Body, "error reading a body from connection", ec));

  Exchanged out;
  out.reusable = parser->keep_alive() && !parser->need_eof() && connection.buffer.size() == 0;
  auto message = parser->release();
  out.response.status = message.result_int();
  out.response.reason = std::string(message.reason());
  for (const auto& field : message) {
    out.response.headers.push_back(Header{std::string(field.name_string()), std::string(field.value())});
  }
  out.response.body = std::move(message.body());
  co_return out;
}

asio::awaitable<std::expected<void, Failure>> write_on(Connection& c, const std::string& head,
                                                       const std::string& body,
                                                       const std::optional<Clock::time_point>& deadline) {
  if (c.tls) co_return co_await write_request(*c.tls, c, head, body, deadline);
  co_return co_await write_request(*c.plain, c, head, body, deadline);
}

asio::awaitable<std::expected<Exchanged, Failure>> read_on(Connection& c,
                                                           const std::optional<Clock::time_point>& deadline) {
  if (c.tls) co_return co_await read_answer(*c.tls, c, deadline);
  co_return co_await read_answer(*c.plain, c, deadline);
}

Error to_error(const Failure& f, const std::string& endpoint) {
  return Error(f.step == Step::Body ? ErrorKind::Body : ErrorKind::Request, endpoint, f.cause, 0, {},
               f.timeout);
}

asio::awaitable<std::expected<Response, Error>> exchange(std::shared_ptr<detail::Shared> pool,
                                                         std::shared_ptr<const Options> options,
                                                         std::string url, std::string body,
                                                         std::vector<Header> headers) {
  auto target = detail::parse_target(url);
  if (!target) {
    co_return std::unexpected(Error(ErrorKind::Builder, std::move(target.error().endpoint),
                                    std::move(target.error().cause)));
  }
  auto head = detail::request_head(*target, options->default_headers, headers, body.size());
  if (!head) co_return std::unexpected(Error(ErrorKind::Builder, target->endpoint, head.error()));

  std::optional<Clock::time_point> deadline;
  if (options->timeout) deadline = Clock::now() + *options->timeout;

  try {
    const auto executor = co_await asio::this_coro::executor;
    const detail::PoolKey key{&asio::query(executor, asio::execution::context), target->tls,
                              target->host, target->port};
    ConnectionPtr connection = pool->idle->take(key);
    const bool reused = connection != nullptr;
    if (!connection) {
      auto fresh = co_await connect(*target, *pool, deadline);
      if (!fresh) co_return std::unexpected(to_error(fresh.error(), target->endpoint));
      connection = std::move(*fresh);
    }
    auto written = co_await write_on(*connection, *head, body, deadline);
    // A kept-alive connection the server has closed fails on the write; nothing
    // of the request can have been processed, so it goes once more on a new one.
    if (!written && reused && !written.error().timeout &&
        (co_await asio::this_coro::cancellation_state).cancelled() == asio::cancellation_type::none) {
      connection.reset();
      auto fresh = co_await connect(*target, *pool, deadline);
      if (!fresh) co_return std::unexpected(to_error(fresh.error(), target->endpoint));
      connection = std::move(*fresh);
      written = co_await write_on(*connection, *head, body, deadline);
    }
    if (!written) co_return std::unexpected(to_error(written.error(), target->endpoint));

    auto answer = co_await read_on(*connection, deadline);
    if (!answer) co_return std::unexpected(to_error(answer.error(), target->endpoint));
    if (answer->reusable) pool->idle->put(key, std::move(connection));
    answer->response.endpoint = target->endpoint;
    co_return std::move(answer->response);
  } catch (const boost::system::system_error& e) {
    co_return std::unexpected(to_error(failure(Step::Header, "error", e.code()), target->endpoint));
  } catch (const std::exception& e) {
    co_return std::unexpected(Error(ErrorKind::Request, target->endpoint, std::string(e.what())));
  }
}

}  // namespace

Client::Client(Options options)
    : pool_(std::make_shared<Pool>(options.pool_idle_timeout)),
      options_(std::make_shared<const Options>(std::move(options))) {}

asio::awaitable<std::expected<Response, Error>> Client::post(std::string_view url, std::string body,
                                                             std::vector<Header> headers) const {
  return exchange(std::shared_ptr<detail::Shared>(pool_, &pool_->shared), options_, std::string(url), std::move(body), std::move(headers));
}

}  // namespace tolvik::http
