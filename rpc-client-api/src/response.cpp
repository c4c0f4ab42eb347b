/*
 * Supplies the JSON field tables for RpcBlockhash and RpcSimulateTransactionResult, the reader of
 * simulation results, and the debug texts of both. The JSON tables use the wire's camelCase keys,
 * while debug_text names the same members in snake_case, in the same order.
 */
#include "rpc-client-api/src/response.hpp"

#include "account-decoder-client-types/src/ui_account_json.hpp"
#include "platform/core/debug.hpp"
#include "platform/json/read.hpp"
#include "transaction-error/src/transaction_error_json.hpp"
#include "transaction-status-client-types/src/ui_types_json.hpp"

namespace orvane_rpc_client_api::response {

// Maps "blockhash" and "lastValidBlockHeight" onto the record; the pointer argument only selects
// this overload by type.
constexpr auto json_table(const RpcBlockhash*) {
  using tolvik::json::field;
  return tolvik::json::record<RpcBlockhash>(
      "RpcBlockhash", field("blockhash", &RpcBlockhash::blockhash),
      field("lastValidBlockHeight", &RpcBlockhash::last_valid_block_height));
}

// Seven wire keys, each mapped to the member of the same meaning; how missing or null keys are
// treated is up to each member's type in the JSON library.
constexpr auto json_table(const RpcSimulateTransactionResult*) {
  using tolvik::json::field;
  using R = RpcSimulateTransactionResult;
  return tolvik::json::record<R>(
      "RpcSimulateTransactionResult", field("err", &R::err), field("logs", &R::logs),
      field("accounts", &R::accounts), field("unitsConsumed", &R::units_consumed),
      field("returnData", &R::return_data), field("innerInstructions", &R::inner_instructions),
      field("replacementBlockhash", &R::replacement_blockhash));
}

// Reads a whole simulation result through the table above; failures come back as the JSON error,
// never as exceptions.
std::expected<RpcSimulateTransactionResult, tolvik::json::Error> read_simulate_transaction_result(
    const boost::json::value& value) noexcept {
  return tolvik::json::from_value<RpcSimulateTransactionResult>(value);
}

// Fields are printed in the JSON table's order, under the C++ member names.
std::string debug_text(const RpcBlockhash& value) {
  return tolvik::debug::Record("RpcBlockhash")
      .field("blockhash", value.blockhash)
      .field("last_valid_block_height", value.last_valid_block_height)
      .finish();
}

// Nested values such as err, accounts and return_data are printed through their own debug texts.
std::string debug_text(const RpcSimulateTransactionResult& value) {
  return tolvik::debug::Record("RpcSimulateTransactionResult")
      .field("err", value.err)
      .field("logs", value.logs)
      .field("accounts", value.accounts)
      .field("units_consumed", value.units_consumed)
      .field("return_data", value.return_data)
      .field("inner_instructions", value.inner_instructions)
      .field("replacement_blockhash", value.replacement_blockhash)
      .finish();
}

}  // namespace orvane_rpc_client_api::response
