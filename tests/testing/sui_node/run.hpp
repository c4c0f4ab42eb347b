// Runs a coroutine to its end on an io_context.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <exception>
#include <optional>

namespace tolvik::testing {

template <class T>
T run(boost::asio::io_context& io, boost::asio::awaitable<T> a) {
  // An optional holds the result, so T need not be default-constructible.
  std::optional<T> out;
  boost::asio::co_spawn(
      io, [&]() -> boost::asio::awaitable<void> { out.emplace(co_await std::move(a)); },
      [](std::exception_ptr e) {
        // Rethrows in the completion handler, so the exception leaves io.run() and reaches the
        // caller.
        if (e) std::rethrow_exception(e);
      });
  // Restart is needed because run() returns at once on a context that has already run out of work.
  io.restart();
  io.run();
  return std::move(*out);
}

}  // namespace tolvik::testing
