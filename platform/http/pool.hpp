// Kept-alive connections waiting for their next request. Internal to the HTTP client.
//
// Connections are keyed by the execution context whose reactor serves their
// socket, and by scheme, host and port: a request only ever gets a connection
// of its own context. When a context shuts down, its connections are closed
// while its reactor still exists.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace boost::asio {
class execution_context;
}

namespace tolvik::http::detail {

// One open connection with whatever it had buffered; defined with the exchange code.
struct Connection;
struct ConnectionDeleter {
  void operator()(Connection* connection) const noexcept;
};
using ConnectionPtr = std::unique_ptr<Connection, ConnectionDeleter>;

// True when an idle connection can carry a request: nothing buffered, nothing to
// read on its socket, no end of stream or error reported by the peer.
[[nodiscard]] bool idle_and_open(Connection& connection) noexcept;

struct PoolKey {
  boost::asio::execution_context* context = nullptr;
  bool tls = false;
  std::string host;
  std::uint16_t port = 0;

  friend bool operator<(const PoolKey& a, const PoolKey& b) noexcept {
    return std::tie(a.context, a.tls, a.host, a.port) < std::tie(b.context, b.tls, b.host, b.port);
  }
};

class IdlePool : public std::enable_shared_from_this<IdlePool> {
 public:
  explicit IdlePool(std::chrono::milliseconds idle_timeout) : idle_timeout_(idle_timeout) {}
  IdlePool(const IdlePool&) = delete;
  IdlePool& operator=(const IdlePool&) = delete;

  // The most recently used connection of `key` that is still open and has been
  // idle for no longer than the idle time-out; null when there is none. The
  // connections passed over on the way are closed.
  [[nodiscard]] ConnectionPtr take(const PoolKey& key);

  // Parks a connection that has just completed an answer. `key.context` must be
  // the context that serves its socket.
  void put(const PoolKey& key, ConnectionPtr connection);

  // Closes every connection of `context`; called when the context shuts down.
  void drop_context(boost::asio::execution_context* context) noexcept;

 private:
  using Clock = std::chrono::steady_clock;
  struct Idle {
    ConnectionPtr connection;
    Clock::time_point since;
  };

  std::chrono::milliseconds idle_timeout_;
  std::mutex mutex_;
  std::map<PoolKey, std::vector<Idle>> idle_;
  std::set<boost::asio::execution_context*> registered_;
};

}  // namespace tolvik::http::detail
