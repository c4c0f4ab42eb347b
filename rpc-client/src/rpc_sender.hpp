// The transport interface under the source-chain client.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>

#include "rpc-client-api/src/client_error.hpp"
#include "rpc-client-api/src/request.hpp"

namespace orvane_rpc_client::rpc_sender {

struct RpcTransportStats {
  std::uint64_t request_count = 0;               // sends ended, abandoned ones included
  std::chrono::nanoseconds elapsed_time{0};      // time spent in sends, pauses included
  std::chrono::nanoseconds rate_limited_time{0}; // time paused after HTTP 429 answers
};

using SendResult =
    std::expected<boost::json::value, orvane_rpc_client_api::client_error::Error>;

class RpcSender {
 public:
  virtual ~RpcSender() = default;

  // Sends one call and gives the answer's result. Callable from several tasks at
  // once. Errors carry no request; the client names it.
  [[nodiscard]] virtual boost::asio::awaitable<SendResult> send(
      orvane_rpc_client_api::request::RpcRequest request, boost::json::value params) = 0;
  [[nodiscard]] virtual RpcTransportStats get_transport_stats() const = 0;
  [[nodiscard]] virtual std::string url() const = 0;
};

}  // namespace orvane_rpc_client::rpc_sender
