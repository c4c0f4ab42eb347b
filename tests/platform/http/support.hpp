// Test helpers for the client: building it, trusting a test CA, running its
// coroutines to completion.
#pragma once

#include <stdlib.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "platform/http/client.hpp"

namespace tolvik::http::testing_support {

// Runs `op` on `context` until it has finished (the context may hold other
// work, such as a test server sharing it).
template <class T>
T run(boost::asio::io_context& context, boost::asio::awaitable<T> op) {
  std::optional<T> result;
  std::exception_ptr failure;
  boost::asio::co_spawn(context, std::move(op), [&](std::exception_ptr e, T value) {
    failure = e;
    if (!e) result.emplace(std::move(value));
    context.stop();
  });
  context.restart();
  context.run();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

inline void run(boost::asio::io_context& context, boost::asio::awaitable<void> op) {
  auto wrapped = [](boost::asio::awaitable<void> inner) -> boost::asio::awaitable<bool> {
    co_await std::move(inner);
    co_return true;
  };
  (void)run(context, wrapped(std::move(op)));
}

// A client with `options`; one that cannot be built fails the test.
inline Client make_client(Options options = {}) {
  auto client = Client::build(std::move(options));
  if (!client) throw std::runtime_error("client build failed: " + client.error().display());
  return std::move(*client);
}

// Points OpenSSL's default trust store at one CA file while it lives. A
// client reads it when it makes its first HTTPS connection.
class TrustOnly {
 public:
  explicit TrustOnly(const std::string& file) { ::setenv("SSL_CERT_FILE", file.c_str(), 1); }
  ~TrustOnly() { ::unsetenv("SSL_CERT_FILE"); }
  TrustOnly(const TrustOnly&) = delete;
  TrustOnly& operator=(const TrustOnly&) = delete;
};

inline std::expected<Response, Error> post(boost::asio::io_context& context, const Client& client,
                                           std::string url, std::string body = "{}",
                                           std::vector<Header> headers = {},
                                           BodyWanted wanted = nullptr) {
  return run(context, client.post(url, std::move(body), std::move(headers), wanted));
}

}  // namespace tolvik::http::testing_support
