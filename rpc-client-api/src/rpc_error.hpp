// The JSON-RPC layer's errors: a request that could not be made or answered,
// or an error answer from the node with its code, message and data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "rpc-client-api/src/response.hpp"

namespace orvane_rpc_client_api::request {

// The data of an error answer, chosen by its code: -32002 a preflight
// simulation result, -32005 how far the node lags; Empty otherwise and
// whenever the data does not read.
struct RpcResponseErrorData {
  struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;
  };
  struct SendTransactionPreflightFailure {
    response::RpcSimulateTransactionResult result;
    friend bool operator==(const SendTransactionPreflightFailure&,
                           const SendTransactionPreflightFailure&) = default;
  };
  struct NodeUnhealthy {
    std::optional<std::uint64_t> num_slots_behind;
    friend bool operator==(const NodeUnhealthy&, const NodeUnhealthy&) = default;
  };

  std::variant<Empty, SendTransactionPreflightFailure, NodeUnhealthy> value;

  // Empty for Empty and NodeUnhealthy; for a preflight failure with log lines
  // "<n> log messages:\n" and then "  <line>\n" for each line, the line's own
  // control characters (line feeds included) escaped as in debug texts; cut
  // and marked as debug texts are past debug::kMaxText.
  [[nodiscard]] std::string display() const;

  friend bool operator==(const RpcResponseErrorData&, const RpcResponseErrorData&) = default;
};

// Empty, SendTransactionPreflightFailure(RpcSimulateTransactionResult { .. }),
// NodeUnhealthy { num_slots_behind: Some(42) }
[[nodiscard]] std::string debug_text(const RpcResponseErrorData& data);

struct RpcError {
  struct RpcRequestError {
    std::string text;
    friend bool operator==(const RpcRequestError&, const RpcRequestError&) = default;
  };
  struct RpcResponseError {
    std::int64_t code = 0;
    std::string message;
    RpcResponseErrorData data;
    friend bool operator==(const RpcResponseError&, const RpcResponseError&) = default;
  };
  struct ParseError {
    std::string text;
    friend bool operator==(const ParseError&, const ParseError&) = default;
  };
  struct ForUser {
    std::string text;
    friend bool operator==(const ForUser&, const ForUser&) = default;
  };

  std::variant<RpcRequestError, RpcResponseError, ParseError, ForUser> value;

  // "RPC request error: x", "RPC response error -32601: Method not found; ",
  // "parse error: expected x", or the ForUser text alone. Has no cause. The
  // node's message stands with its control characters escaped as in debug texts.
  [[nodiscard]] std::string display() const;

  friend bool operator==(const RpcError&, const RpcError&) = default;
};

// RpcRequestError("x"), RpcResponseError { code: -32601, message: "m", data: Empty }, ...
[[nodiscard]] std::string debug_text(const RpcError& error);

}  // namespace orvane_rpc_client_api::request
