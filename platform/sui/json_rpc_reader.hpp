// Readers of the Sui full node's JSON-RPC results (the "result" member) and the
// writer of the execution request's parameters. Pure; never throw on bad input.
// What they build counts against a budget for the answer (json::Budget) that
// first counts the result itself; past it they fail with the budget's error.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "platform/sui/client.hpp"

namespace tolvik::sui::json_rpc {

// An unsigned 64-bit value written as a decimal string (the node's form) or a JSON integer.
[[nodiscard]] std::expected<std::uint64_t, std::string> read_u64(const boost::json::value& v);

// sui_getNormalizedMoveFunction: its "parameters".
[[nodiscard]] std::expected<MoveFunction, std::string> read_move_function(
    const boost::json::value& result);
[[nodiscard]] std::expected<MoveType, std::string> read_move_type(const boost::json::value& v);

// sui_multiGetObjects with showOwner: one entry per element, "data" or "error".
[[nodiscard]] std::expected<std::vector<ObjectRead>, std::string> read_objects(
    const boost::json::value& result);

// suix_getCoins.
[[nodiscard]] std::expected<CoinPage, std::string> read_coin_page(const boost::json::value& result);

// sui_executeTransactionBlock: the transaction digest (base58 of exactly 32
// bytes; an answer without one is refused) and, when present, the effects status.
[[nodiscard]] std::expected<ExecutionResponse, std::string> read_execution(
    const boost::json::value& result);

// [tx bytes base64, [signatures base64], the seven show-options all true, "WaitForEffectsCert"].
[[nodiscard]] boost::json::array execute_params(const Bytes& tx_bytes,
                                                const std::vector<Bytes>& signatures);

}  // namespace tolvik::sui::json_rpc
