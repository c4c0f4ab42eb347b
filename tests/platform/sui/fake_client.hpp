// A Sui client that answers from canned node results (the JSON "result"
// members), read with the same readers the JSON-RPC client uses.
#pragma once

#include <boost/json.hpp>
#include <deque>
#include <string>
#include <vector>

#include "platform/sui/client.hpp"
#include "platform/sui/json_rpc_reader.hpp"

namespace tolvik::sui::testing {

// Each Client call is answered from node_'s member named after the RPC method, and the name is
// appended to calls first. node_.at throws when the canned JSON lacks that member. A reader
// failure is turned into an Error, as the real client would return it.
class FakeClient final : public Client {
 public:
  explicit FakeClient(boost::json::value node) : node_(std::move(node)) {}

  std::vector<std::string> calls;                   // method names, in order
  std::deque<boost::json::value> coin_pages;        // when not empty, answers suix_getCoins in turn
  std::vector<std::optional<std::string>> cursors;  // cursor of each suix_getCoins call

  boost::asio::awaitable<std::expected<std::uint64_t, Error>> reference_gas_price() override {
    calls.emplace_back("suix_getReferenceGasPrice");
    // Unlike the other methods, a gas price the reader refuses throws through value() instead of
    // coming back as an Error.
    co_return json_rpc::read_u64(node_.at("suix_getReferenceGasPrice")).value();
  }
  boost::asio::awaitable<std::expected<MoveFunction, Error>> normalized_move_function(
      const ObjectId&, std::string, std::string) override {
    calls.emplace_back("sui_getNormalizedMoveFunction");
    auto f = json_rpc::read_move_function(node_.at("sui_getNormalizedMoveFunction"));
    if (!f) co_return std::unexpected(Error(f.error()));
    co_return *f;
  }
  boost::asio::awaitable<std::expected<std::vector<ObjectRead>, Error>> multi_get_objects(
      std::vector<ObjectId> ids) override {
    calls.emplace_back("sui_multiGetObjects");
    // Keeps the requested ids so a test can check which objects the builder fetched.
    requested_objects = ids;
    auto o = json_rpc::read_objects(node_.at("sui_multiGetObjects"));
    if (!o) co_return std::unexpected(Error(o.error()));
    co_return *o;
  }
  boost::asio::awaitable<std::expected<CoinPage, Error>> coins(
      SuiAddress, std::string, std::optional<std::string> cursor) override {
    calls.emplace_back("suix_getCoins");
    cursors.push_back(cursor);
    // Once coin_pages is empty, every later call gets the single canned page again, so the listing
    // ends only if that page says it has no next page.
    boost::json::value page = node_.at("suix_getCoins");
    if (!coin_pages.empty()) {
      page = coin_pages.front();
      coin_pages.pop_front();
    }
    auto p = json_rpc::read_coin_page(page);
    if (!p) co_return std::unexpected(Error(p.error()));
    co_return *p;
  }
  boost::asio::awaitable<std::expected<ExecutionResponse, Error>> execute_transaction(
      Bytes, std::vector<Bytes>) override {
    calls.emplace_back("sui_executeTransactionBlock");
    // Execution always fails; these tests build and sign transactions but never submit them.
    co_return std::unexpected(Error("not served"));
  }

  // The canned "result" members, one per RPC method name.
  boost::json::value node_;
  std::vector<ObjectId> requested_objects;
};

}  // namespace tolvik::sui::testing
