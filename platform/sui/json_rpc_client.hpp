// The Sui client over the full node's JSON-RPC interface (HTTP POST through
// the service's one HTTP client). Note: public Sui full nodes are retiring
// JSON-RPC; the node it is pointed at must still serve it.
#pragma once

#include <atomic>
#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <chrono>
#include <memory>
#include <string>

#include "platform/http/client.hpp"
#include "platform/sui/client.hpp"

namespace tolvik::sui {

struct ClientOptions {
  std::chrono::milliseconds request_timeout = std::chrono::seconds(60);
};

class JsonRpcClient final : public Client {
 public:
  // Builds a client for `url` and contacts the node once ("rpc.discover"),
  // requiring its version text and method names. Fails when the HTTP client
  // cannot be built, the URL is not usable, the node cannot be reached or its
  // answer is not usable; the error names the endpoint by scheme, host and
  // port only.
  [[nodiscard]] static boost::asio::awaitable<std::expected<std::shared_ptr<JsonRpcClient>, Error>>
  connect(std::string url, ClientOptions options = {});

  // The node's version as "rpc.discover" gave it.
  [[nodiscard]] const std::string& node_version() const noexcept { return node_version_; }

  boost::asio::awaitable<std::expected<std::uint64_t, Error>> reference_gas_price() override;
  boost::asio::awaitable<std::expected<MoveFunction, Error>> normalized_move_function(
      const ObjectId& package, std::string module, std::string function) override;
  boost::asio::awaitable<std::expected<std::vector<ObjectRead>, Error>> multi_get_objects(
      std::vector<ObjectId> ids) override;
  boost::asio::awaitable<std::expected<CoinPage, Error>> coins(
      SuiAddress owner, std::string coin_type, std::optional<std::string> cursor) override;
  boost::asio::awaitable<std::expected<ExecutionResponse, Error>> execute_transaction(
      Bytes tx_bytes, std::vector<Bytes> signatures) override;

  // One JSON-RPC 2.0 call: its "result", or an error for a transport failure,
  // a 4xx or 5xx status (its body is not read), an unreadable answer or a
  // JSON-RPC "error" member.
  [[nodiscard]] boost::asio::awaitable<std::expected<boost::json::value, Error>> call(
      std::string_view method, boost::json::array params);

  JsonRpcClient(std::string url, http::Client http);

 private:
  http::Client http_;
  std::string url_;
  std::string endpoint_;
  std::string node_version_;
  std::atomic<std::uint64_t> next_id_{1};
};

}  // namespace tolvik::sui
