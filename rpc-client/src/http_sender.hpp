// JSON-RPC 2.0 over HTTP POST to one source-chain node: numbers each call,
// retries after HTTP 429 answers (at most 6 POSTs per call), turns the answer
// into the call's result or a client error, and keeps transport statistics.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/client.hpp"
#include "rpc-client/src/rpc_sender.hpp"
#include "sdk/src/sha256_hasher.hpp"

namespace orvane_rpc_client::http_sender {

// The pause after an HTTP 429 answer: the "retry-after" value when it is an
// optional '+' and decimal digits (printable ASCII and tabs only, no overflow)
// of at most 119 seconds; 500 ms otherwise, also when the header is absent.
[[nodiscard]] std::chrono::milliseconds pause_after_too_many_requests(
    std::optional<std::string_view> retry_after) noexcept;

class HttpSender final : public rpc_sender::RpcSender {
 public:
  // Builds the HTTP client (total time-out and pool idle time-out `timeout`, the
  // client header). The URL is not checked here: a bad one fails every send.
  // Fails with the HTTP client's Builder error when the client version cannot
  // be made or the TLS layer cannot be set up.
  [[nodiscard]] static std::expected<std::unique_ptr<HttpSender>, tolvik::http::Error>
  new_with_timeout(std::string url, std::chrono::milliseconds timeout);

  // The one header sent with every request: orvane-client: tolvik/2.1.6. Fails
  // when the client version's feature-set identity cannot be hashed.
  [[nodiscard]] static std::expected<std::vector<tolvik::http::Header>,
                                     orvane_sha256_hasher::HashError>
  default_headers();

  [[nodiscard]] boost::asio::awaitable<rpc_sender::SendResult> send(
      orvane_rpc_client_api::request::RpcRequest request, boost::json::value params) override;
  [[nodiscard]] rpc_sender::RpcTransportStats get_transport_stats() const override;
  [[nodiscard]] std::string url() const override { return url_; }

 private:
  HttpSender(std::string url, std::shared_ptr<const tolvik::http::Client> client) noexcept;

  class StatsUpdater;

  std::shared_ptr<const tolvik::http::Client> client_;
  std::string url_;
  std::atomic<std::uint64_t> request_id_{0};
  mutable std::shared_mutex stats_mutex_;
  rpc_sender::RpcTransportStats stats_;
};

}  // namespace orvane_rpc_client::http_sender
