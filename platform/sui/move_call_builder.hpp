// Builds the TransactionData of one Move call, reading from the node what it
// needs: the function's parameter types, the object arguments' owners and
// versions, and a gas coin of the sender.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "platform/core/error.hpp"
#include "platform/sui/call_arg.hpp"
#include "platform/sui/client.hpp"

namespace tolvik::sui {

struct MoveCallRequest {
  SuiAddress sender;
  ObjectId package;
  std::string module;
  std::string function;
  std::vector<std::string> type_arguments;  // Move type syntax
  std::vector<SuiJsonValue> arguments;
  std::uint64_t gas_budget = 0;
  std::uint64_t gas_price = 0;
};

// Rules:
// - a trailing `&TxContext` / `&mut TxContext` parameter takes no argument; the
//   other parameters take the arguments one to one, in order;
// - an object parameter takes an object id text: an owned or immutable object
//   is passed by its current reference, a shared one by its initial shared
//   version, mutable unless the parameter is `&T`;
// - a pure parameter takes its value's BCS; every argument is its own input
//   (equal values are not merged) and argument i is Input(i);
// - gas: the first SUI coin of the sender, paging through all of them, with a
//   balance of at least the budget that is not an input; owner = sender; no expiration.
//   The listing fails when a page's next cursor repeats any cursor met before
//   in it, or when it goes on beyond 1000 pages.
// Fails with an error naming what is wrong: a type argument that does not
// parse, a node error, a function or object that cannot be read, a value that
// does not fit its parameter, no suitable coin, a coin listing that does not
// end, a budget below the price.
[[nodiscard]] boost::asio::awaitable<std::expected<TransactionData, Error>> build_move_call(
    Client& client, MoveCallRequest request);

}  // namespace tolvik::sui
