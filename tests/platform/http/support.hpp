// Running client coroutines to completion in tests.
#pragma once

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "platform/http/client.hpp"

namespace tolvik::http::testing_support {

// Runs `op` on `context` until it and everything it started have finished.
template <class T>
T run(boost::asio::io_context& context, boost::asio::awaitable<T> op) {
  auto future = boost::asio::co_spawn(context, std::move(op), boost::asio::use_future);
  context.restart();
  context.run();
  return future.get();
}

inline std::expected<Response, Error> post(boost::asio::io_context& context, const Client& client,
                                           std::string url, std::string body = "{}",
                                           std::vector<Header> headers = {}) {
  return run(context, client.post(url, std::move(body), std::move(headers)));
}

}  // namespace tolvik::http::testing_support
