// The asynchronous client of a source-chain node's JSON-RPC interface.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>

#include "platform/http/client.hpp"
#include "platform/json/read.hpp"
#include "rpc-client-api/src/client_error.hpp"
#include "rpc-client-api/src/request.hpp"
#include "rpc-client/src/rpc_sender.hpp"
#include "sdk/src/commitment_config.hpp"
#include "sdk/src/epoch_info.hpp"

namespace orvane_rpc_client::nonblocking::rpc_client {

namespace client_error = orvane_rpc_client_api::client_error;
using orvane_rpc_client_api::request::RpcRequest;

class RpcClient {
 public:
  // An HTTP transport to `url` with a 30 s time-out per request. Contacts
  // nothing. Fails when the transport cannot be built (see HttpSender).
  [[nodiscard]] static std::expected<RpcClient, tolvik::http::Error> create(std::string url);
  explicit RpcClient(std::unique_ptr<rpc_sender::RpcSender> sender) noexcept
      : sender_(std::move(sender)) {}

  // Sends one call and reads its result as T. `params` must be an array or
  // null: anything else is a programming error that stops the process. Every
  // error names `request`.
  template <class T>
  [[nodiscard]] boost::asio::awaitable<std::expected<T, client_error::Error>> send(
      RpcRequest request, boost::json::value params);

  [[nodiscard]] boost::asio::awaitable<
      std::expected<orvane_sdk::epoch_info::EpochInfo, client_error::Error>>
  get_epoch_info_with_commitment(orvane_sdk::commitment_config::CommitmentConfig commitment);

  [[nodiscard]] const rpc_sender::RpcSender& sender() const noexcept { return *sender_; }

 private:
  [[nodiscard]] boost::asio::awaitable<rpc_sender::SendResult> send_raw(RpcRequest request,
                                                                        boost::json::value params);

  std::unique_ptr<rpc_sender::RpcSender> sender_;
};

template <class T>
boost::asio::awaitable<std::expected<T, client_error::Error>> RpcClient::send(
    RpcRequest request, boost::json::value params) {
  auto result = co_await send_raw(request, std::move(params));
  if (!result) co_return std::unexpected(std::move(result.error()).with_request(request));
  auto record = tolvik::json::from_value<T>(*result);
  if (!record) {
    co_return std::unexpected(
        client_error::Error(client_error::ErrorKind(std::move(record.error()))).with_request(request));
  }
  co_return std::move(*record);
}

}  // namespace orvane_rpc_client::nonblocking::rpc_client
