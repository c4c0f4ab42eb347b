/*
 * Builds the client over an HTTP transport and sends calls through it. send_raw checks the shape
 * of the params and hands the call to the sender, and get_epoch_info_with_commitment builds its
 * params and reads the result through the send template.
 */
#include "rpc-client/src/nonblocking/rpc_client.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "rpc-client/src/http_sender.hpp"

namespace orvane_rpc_client::nonblocking::rpc_client {

std::expected<RpcClient, tolvik::http::Error> RpcClient::create(std::string url) {
  auto sender = http_sender::HttpSender::new_with_timeout(std::move(url), std::chrono::seconds(30));
  if (!sender) return std::unexpected(std::move(sender.error()));
  return RpcClient(std::move(*sender));
}

boost::asio::awaitable<rpc_sender::SendResult> RpcClient::send_raw(RpcRequest request,
                                                                   boost::json::value params) {
  // Anything but an array or null, such as an object, prints the failed assertion to stderr and
  // aborts; nothing is thrown.
  if (!params.is_array() && !params.is_null()) {
    std::fputs("assertion failed: params.is_array() || params.is_null()\n", stderr);
    std::abort();
  }
  co_return co_await sender_->send(request, std::move(params));
}

boost::asio::awaitable<std::expected<orvane_sdk::epoch_info::EpochInfo, client_error::Error>>
RpcClient::get_epoch_info_with_commitment(orvane_sdk::commitment_config::CommitmentConfig commitment) {
  boost::json::array params;
  // With the default config the params become [{"commitment":"finalized"}].
  params.push_back(orvane_sdk::commitment_config::to_json(commitment));
  co_return co_await send<orvane_sdk::epoch_info::EpochInfo>(RpcRequest::GetEpochInfo,
                                                             std::move(params));
}

}  // namespace orvane_rpc_client::nonblocking::rpc_client
