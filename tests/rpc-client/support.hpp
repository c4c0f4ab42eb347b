// Running source-chain client coroutines to completion against the local test server.
#pragma once

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

namespace orvane_rpc_client::testing_support {

template <class T>
T run(boost::asio::awaitable<T> op) {
  boost::asio::io_context context;
  auto future = boost::asio::co_spawn(context, std::move(op), boost::asio::use_future);
  context.run();
  return future.get();
}

}  // namespace orvane_rpc_client::testing_support
