// The simulation result that a source-chain node attaches to a JSON-RPC
// error answer whose preflight simulation failed (code -32002). Read and
// printed only; never written.
#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "account-decoder-client-types/src/ui_account.hpp"
#include "platform/json/error.hpp"
#include "transaction-error/src/transaction_error.hpp"
#include "transaction-status-client-types/src/ui_types.hpp"

namespace orvane_rpc_client_api::response {

struct RpcBlockhash {
  std::string blockhash;
  std::uint64_t last_valid_block_height = 0;

  friend bool operator==(const RpcBlockhash&, const RpcBlockhash&) = default;
};

// Every field is optional; an `accounts` entry is absent where the node sent null.
struct RpcSimulateTransactionResult {
  std::optional<orvane_transaction_error::TransactionError> err;
  std::optional<std::vector<std::string>> logs;
  std::optional<std::vector<std::optional<orvane_account_decoder_client_types::UiAccount>>>
      accounts;
  std::optional<std::uint64_t> units_consumed;
  std::optional<orvane_transaction_status_client_types::UiTransactionReturnData> return_data;
  std::optional<std::vector<orvane_transaction_status_client_types::UiInnerInstructions>>
      inner_instructions;
  std::optional<RpcBlockhash> replacement_blockhash;

  friend bool operator==(const RpcSimulateTransactionResult&,
                         const RpcSimulateTransactionResult&) = default;
};

// Reads a simulation result from a parsed value: an object whose seven keys
// ("err", "logs", "accounts", "unitsConsumed", "returnData", "innerInstructions",
// "replacementBlockhash") are all optional (missing or null is absent, other keys
// are skipped), or an array of exactly seven such values. A failure anywhere
// fails the whole result; errors carry no position. Never throws.
[[nodiscard]] std::expected<RpcSimulateTransactionResult, tolvik::json::Error>
read_simulate_transaction_result(const boost::json::value& value) noexcept;

// RpcBlockhash { blockhash: "..", last_valid_block_height: 7 }
[[nodiscard]] std::string debug_text(const RpcBlockhash& value);
// RpcSimulateTransactionResult { err: None, logs: Some(["a"]), ... } (all seven fields)
[[nodiscard]] std::string debug_text(const RpcSimulateTransactionResult& value);

}  // namespace orvane_rpc_client_api::response
