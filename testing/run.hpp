// Test support: runs a coroutine to its end on an io_context.
#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

namespace tolvik::testing {

// Runs `op` on `io` until it and everything it started have finished, and
// gives its result; an exception it throws is thrown here. The result type
// need not be default-constructible.
template <class T>
T run(boost::asio::io_context& io, boost::asio::awaitable<T> op) {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> out;
  boost::asio::co_spawn(
      io,
      [&]() -> boost::asio::awaitable<void> {
        if constexpr (std::is_void_v<T>) {
          co_await std::move(op);
          out.emplace(true);
        } else {
          out.emplace(co_await std::move(op));
        }
      },
      [](std::exception_ptr e) {
        if (e) std::rethrow_exception(e);
      });
  io.restart();
  io.run();
  if constexpr (!std::is_void_v<T>) return std::move(*out);
}

// The same on an io_context of its own.
template <class T>
T run(boost::asio::awaitable<T> op) {
  boost::asio::io_context io;
  return run(io, std::move(op));
}

}  // namespace tolvik::testing
