/*
 * Runs a loopback HTTP/1.1 test server on Boost.Asio coroutines. Impl owns the acceptor, an
 * optional TLS context and the list of live connections, and all of its coroutines run on one
 * strand. accept_loop spawns serve or serve_tls for each connection, and both wrap converse.
 * converse parses each request with Beast, takes a reply from State::next, records the request and
 * then carries out the reply's Action. State is shared under a mutex with the test thread, which
 * calls push, set_handler and the wait_for_* methods, and its condition variable wakes waiters.
 * The destructor posts stop() to the strand, which closes the acceptor and every live socket so
 * each coroutine ends.
 */
#include "testing/http/server.hpp"

#include "platform/core/ascii.hpp"

#include <sys/socket.h>

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>

#include <fmt/format.h>

namespace tolvik::test_http {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;

namespace {

// Makes each awaited operation return its error code in a tuple instead of throwing, so a failure
// just ends the loop that awaited it.
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

using tolvik::ascii::iequals;

// Builds the whole response as one string. The framing header is written before the reply's own
// headers: either content-length of the body, or transfer-encoding chunked when chunk_size is set.
std::string answer_text(const Reply& reply) {
  std::string reason = reply.reason;
  if (reason.empty()) {
    // An empty reason takes Beast's standard phrase for the status code.
    const auto standard = bhttp::obsolete_reason(bhttp::int_to_status(reply.status));
    reason.assign(standard.data(), standard.size());
  }
  std::string out = fmt::format("HTTP/1.1 {} {}\r\n", reply.status, reason);
  if (reply.chunk_size) {
    out += "transfer-encoding: chunked\r\n";
  } else {
    out += fmt::format("content-length: {}\r\n", reply.body.size());
  }
  for (const Header& h : reply.headers) out += fmt::format("{}: {}\r\n", h.name, h.value);
  out += "\r\n";
  if (!reply.chunk_size) {
    out += reply.body;
    return out;
  }
  // A chunk_size of 0 is raised to 1 so the loop advances. With chunk_size 4 and body "abcdefghij"
  // the pieces are "abcd", "efgh" and "ij", followed by the terminating zero chunk. An empty body
  // gives only the terminator.
  const std::size_t step = std::max<std::size_t>(*reply.chunk_size, 1);
  for (std::size_t at = 0; at < reply.body.size(); at += step) {
    const std::string_view piece = std::string_view(reply.body).substr(at, step);
    // Chunk sizes are hexadecimal, so a 26-byte piece is announced as "1a".
    out += fmt::format("{:x}\r\n", piece.size());
    out += piece;
    out += "\r\n";
  }
  out += "0\r\n\r\n";
  return out;
}

}  // namespace

// Scans the headers in the order they were received. The returned view points into this Request,
// so it stays valid only while the Request lives and its headers are unchanged.
std::optional<std::string_view> Request::header(std::string_view name) const noexcept {
  for (const Header& h : headers) {
    if (iequals(h.name, name)) return std::string_view(h.value);
  }
  return std::nullopt;
}

// content-type is added as an ordinary header; answer_text still writes content-length itself.
Reply Reply::json(std::string body, unsigned status) {
  Reply r;
  r.status = status;
  r.headers.push_back({"content-type", "application/json"});
  r.body = std::move(body);
  return r;
}

Reply Reply::close_without_answer() {
  Reply r;
  r.action = Action::CloseWithoutAnswer;
  return r;
}

// hold_open selects RawThenHold: after writing, converse reads and discards input until the peer
// closes.
Reply Reply::raw_bytes(std::string bytes, bool hold_open) {
  Reply r;
  r.action = hold_open ? Action::RawThenHold : Action::Raw;
  r.raw = std::move(bytes);
  return r;
}

// head is stored in raw so converse writes it once before it starts repeating piece.
Reply Reply::endless(std::string head, std::string piece) {
  Reply r;
  r.action = Action::RawThenRepeat;
  r.raw = std::move(head);
  r.repeat = std::move(piece);
  return r;
}

// Shared between the server's strand and test threads. Every field is read and written under
// mutex, and changed is notified after each recorded request and each closed connection so the
// wait_for_* predicates are rechecked.
struct Server::State {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::deque<Reply> script;
  Handler handler;
  std::vector<Request> requests;
  std::size_t accepted = 0;
  std::size_t closed = 0;

  // A scripted reply takes priority and is popped under the lock. Otherwise the handler is copied
  // out and called after the lock is released, so a handler can call push or set_handler without
  // deadlocking on this non-recursive mutex. A handler that throws becomes a 500 response carrying
  // the exception text; with no handler the answer is 500 "no scripted reply".
  Reply next(const Request& request) {
    Handler h;
    {
      const std::lock_guard lock(mutex);
      if (!script.empty()) {
        Reply r = std::move(script.front());
        script.pop_front();
        return r;
      }
      h = handler;
    }
    Reply r;
    if (h) {
      try {
        return h(request);
      } catch (const std::exception& e) {
        r.status = 500;
        r.body = fmt::format("handler failed: {}", e.what());
        return r;
      }
    }
    r.status = 500;
    r.body = "no scripted reply";
    return r;
  }

  void record(Request request) {
    {
      const std::lock_guard lock(mutex);
      // Taking the timestamp under the lock keeps `at` in the same order as requests.
      request.at = std::chrono::steady_clock::now();
      requests.push_back(std::move(request));
    }
    changed.notify_all();
  }

  void count_closed() {
    {
      const std::lock_guard lock(mutex);
      ++closed;
    }
    changed.notify_all();
  }
};

// Coroutines each hold a shared_ptr to Impl, so it outlives both Server's impl_ and the posted
// stop() until the last connection ends.
struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
  Impl(asio::any_io_executor executor, std::shared_ptr<State> s,
       std::optional<TlsIdentity> identity)
      : strand(asio::make_strand(executor)), acceptor(strand), state(std::move(s)) {
    acceptor.open(tcp::v4());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    acceptor.listen();
    port = acceptor.local_endpoint().port();
    if (identity) {
      auto& ctx = tls.emplace(asio::ssl::context::tls_server);
      ctx.use_certificate_chain(asio::buffer(identity->certificate_chain_pem));
      ctx.use_private_key(asio::buffer(identity->private_key_pem), asio::ssl::context::pem);
    }
  }

  // What stop() must reach in a live connection.
  struct Live {
    // Raw pointers to the socket and timer in a connection coroutine's frame. The entry is erased
    // before those objects go out of scope.
    tcp::socket* socket;
    asio::steady_timer* timer;
  };

  // The coroutine holds a shared_ptr to this, which keeps Impl alive while accept_loop runs.
  void start() { asio::co_spawn(strand, accept_loop(shared_from_this()), asio::detached); }

  // Runs on the strand.
  void stop() {
    // Setting stopped makes coroutines that resume later quit. Cancelling each timer ends any
    // pause, and closing each socket fails pending reads and writes so every converse returns.
    stopped = true;
    boost::system::error_code ignored;
    acceptor.close(ignored);
    for (const Live& l : live) {
      l.timer->cancel();
      l.socket->close(ignored);
    }
  }

  // Ends on the first accept error, including operation_aborted when stop() closes the acceptor.
  // accepted is incremented under the lock before spawning, so connection indexes start at 1.
  static asio::awaitable<void> accept_loop(std::shared_ptr<Impl> self) {
    for (;;) {
      auto [ec, socket] = co_await self->acceptor.async_accept(use_tuple);
      if (ec || self->stopped) co_return;
      std::size_t index;
      {
        const std::lock_guard lock(self->state->mutex);
        index = ++self->state->accepted;
      }
      // A failure to set no_delay is ignored, because ec is overwritten before it is checked
      // again.
      socket.set_option(tcp::no_delay(true), ec);
      if (self->tls) {
        asio::co_spawn(
            self->strand,
            serve_tls(self, asio::ssl::stream<tcp::socket>(std::move(socket), *self->tls), index),
            asio::detached);
      } else {
        asio::co_spawn(self->strand, serve(self, std::move(socket), index), asio::detached);
      }
    }
  }

  static asio::awaitable<void> serve_tls(std::shared_ptr<Impl> self,
                                         asio::ssl::stream<tcp::socket> stream, std::size_t index) {
    asio::steady_timer timer(self->strand);
    // Registered before the handshake so that stop() can also close a connection stuck in the
    // handshake. A failed handshake skips converse but still counts as closed.
    const auto entry = self->live.insert(self->live.end(), Live{&stream.next_layer(), &timer});
    const auto [ec] = co_await stream.async_handshake(asio::ssl::stream_base::server, use_tuple);
    if (!ec) co_await self->converse(stream, stream.next_layer(), timer, index);
    self->live.erase(entry);
    boost::system::error_code ignored;
    stream.next_layer().close(ignored);  // closed before it counts as ended
    self->state->count_closed();
  }

  static asio::awaitable<void> serve(std::shared_ptr<Impl> self, tcp::socket socket,
                                     std::size_t index) {
    asio::steady_timer timer(self->strand);
    // The erase below comes before socket and timer are destroyed, so stop() never reaches freed
    // objects.
    const auto entry = self->live.insert(self->live.end(), Live{&socket, &timer});
    co_await self->converse(socket, socket, timer, index);
    self->live.erase(entry);
    boost::system::error_code ignored;
    socket.close(ignored);  // closed before it counts as ended
    self->state->count_closed();
  }

  // Waits out `delay`; false when the peer left meanwhile.
  static asio::awaitable<bool> pause(tcp::socket& socket, asio::steady_timer& timer,
                                     std::chrono::milliseconds delay) {
    // Races the timer against readability of the underlying TCP socket; the operator cancels
    // whichever loses. If the timer finishes first, the result is true unless stop() cancelled it.
    // If the socket becomes readable, a non-blocking peek distinguishes a peer that closed (0 or
    // error, return false at once) from real bytes. Real bytes are left in place for the next
    // read, and the rest of the delay is waited out.
    timer.expires_after(delay);
    for (;;) {
      auto first = co_await (timer.async_wait(use_tuple) ||
                             socket.async_wait(tcp::socket::wait_read, use_tuple));
      if (first.index() == 0) co_return !std::get<0>(std::get<0>(first));
      if (std::get<0>(std::get<1>(first))) co_return false;
      char byte;
      const auto n = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n <= 0) co_return false;
      // Data (a pipelined request, TLS records): just wait out the rest.
      const auto [ec] = co_await timer.async_wait(use_tuple);
      co_return !ec;
    }
  }

  // Serves requests on one connection until an error, stop(), a closing action, or a request
  // without keep-alive. buffer persists across iterations, so bytes of a pipelined next request
  // are kept.
  template <class Stream>
  asio::awaitable<void> converse(Stream& stream, tcp::socket& socket, asio::steady_timer& timer,
                                 std::size_t index) {
    boost::beast::flat_buffer buffer;
    for (;;) {
      bhttp::request_parser<bhttp::string_body> parser;
      // A fresh parser is used for each request. There is no body size limit, and the header limit
      // is 1 MiB (1 << 20).
      parser.body_limit(boost::none);
      parser.header_limit(1u << 20);
      const auto [rec, n] = co_await bhttp::async_read(stream, buffer, parser, use_tuple);
      if (rec || stopped) co_return;
      auto message = parser.release();
      Request request;
      request.method = std::string(message.method_string());
      request.target = std::string(message.target());
      for (const auto& f : message) {
        request.headers.push_back(Header{std::string(f.name_string()), std::string(f.value())});
      }
      request.body = std::move(message.body());
      request.connection = index;
      const bool keep_alive = message.keep_alive();
      // next() runs before record(), so a handler never sees its own request in requests(). The
      // request is still recorded before any delay or write, so a reply that closes without
      // answering still leaves it visible.
      Reply reply = state->next(request);
      state->record(std::move(request));

      // A peer that leaves during the delay ends the connection without a reply.
      if (reply.delay.count() > 0 && !co_await pause(socket, timer, reply.delay)) co_return;
      if (stopped) co_return;
      switch (reply.action) {
        case Reply::Action::CloseWithoutAnswer:
          co_return;
        case Reply::Action::Raw:
        case Reply::Action::RawThenHold: {
          const auto [wec, w] =
              co_await asio::async_write(stream, asio::buffer(reply.raw), use_tuple);
          // Raw closes after its write. RawThenHold keeps reading and discarding until a read
          // fails, which happens when the peer closes or stop() closes the socket.
          if (wec || reply.action == Reply::Action::Raw) co_return;
          char sink[512];
          for (;;) {
            const auto [hec, h] = co_await stream.async_read_some(asio::buffer(sink), use_tuple);
            if (hec) co_return;
          }
        }
        // The batch grows to at least 64 KiB of copies of repeat. An empty repeat leaves the batch
        // empty, so only raw is sent. Writing continues until one fails or stop() has run.
        case Reply::Action::RawThenRepeat: {
          auto [wec, w] = co_await asio::async_write(stream, asio::buffer(reply.raw), use_tuple);
          // Batches of the piece keep each write large, however small the piece.
          std::string batch;
          while (!reply.repeat.empty() && batch.size() < (64u << 10)) batch += reply.repeat;
          while (!wec && !stopped && !batch.empty()) {
            std::tie(wec, w) = co_await asio::async_write(stream, asio::buffer(batch), use_tuple);
          }
          co_return;
        }
        case Reply::Action::Answer:
        case Reply::Action::AnswerThenClose: {
          const std::string text = answer_text(reply);
          const auto [wec, w] = co_await asio::async_write(stream, asio::buffer(text), use_tuple);
          // Returning closes the connection; break goes back to read the next request with the
          // same buffer.
          if (wec || reply.action == Reply::Action::AnswerThenClose || !keep_alive) co_return;
          break;
        }
      }
    }
  }

  // stop() and every coroutine run on this strand, which is why live and stopped need no lock.
  asio::strand<asio::any_io_executor> strand;
  tcp::acceptor acceptor;
  // Engaged only when a TlsIdentity was given; accept_loop and url() branch on it.
  std::optional<asio::ssl::context> tls;
  std::shared_ptr<State> state;
  std::list<Live> live;  // touched on the strand only
  bool stopped = false;  // touched on the strand only
  std::uint16_t port = 0;
};

struct Server::OwnThread {
  // A single-threaded io_context (concurrency hint 1) used only by the thread-owning constructor.
  asio::io_context context{1};
  std::thread thread;
};

// start() queues the accept coroutine before the thread runs, so run() has work from the start and
// does not return at once. run() returns after stop() once every coroutine has ended.
Server::Server(std::optional<TlsIdentity> tls) : state_(std::make_shared<State>()) {
  own_ = std::make_unique<OwnThread>();
  impl_ = std::make_shared<Impl>(own_->context.get_executor(), state_, std::move(tls));
  impl_->start();
  own_->thread = std::thread([this] { own_->context.run(); });
}

// No thread is created here; progress depends on whoever runs the executor.
Server::Server(asio::any_io_executor executor, std::optional<TlsIdentity> tls)
    : state_(std::make_shared<State>()),
      impl_(std::make_shared<Impl>(std::move(executor), state_, std::move(tls))) {
  impl_->start();
}

Server::~Server() {
  // The stop request is posted because live and stopped may only be touched on the strand. The
  // lambda holds its own shared_ptr, so Impl stays valid after the Server is gone.
  asio::post(impl_->strand, [impl = impl_] { impl->stop(); });
  if (own_) {
    // Every coroutine ends once its socket is closed; then run() returns.
    own_->thread.join();
    impl_.reset();
    own_.reset();
  }
}

std::uint16_t Server::port() const noexcept { return impl_->port; }

std::string Server::url(std::string_view path) const {
  return fmt::format("{}://127.0.0.1:{}{}", impl_->tls ? "https" : "http", port(), path);
}

void Server::push(Reply reply) {
  const std::lock_guard lock(state_->mutex);
  state_->script.push_back(std::move(reply));
}

void Server::set_handler(Handler handler) {
  const std::lock_guard lock(state_->mutex);
  state_->handler = std::move(handler);
}

// Returns a copy, so callers can inspect it while the server keeps recording.
std::vector<Request> Server::requests() const {
  const std::lock_guard lock(state_->mutex);
  return state_->requests;
}

std::size_t Server::connections_accepted() const {
  const std::lock_guard lock(state_->mutex);
  return state_->accepted;
}

std::size_t Server::connections_closed() const {
  const std::lock_guard lock(state_->mutex);
  return state_->closed;
}

bool Server::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  // The predicate is rechecked after every notify and on spurious wakeups. Its value is returned,
  // so the result is true if the count was reached even as the timeout expired.
  return state_->changed.wait_for(lock, timeout, [&] { return state_->requests.size() >= n; });
}

bool Server::wait_for_closed(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->closed >= n; });
}

}  // namespace tolvik::test_http
