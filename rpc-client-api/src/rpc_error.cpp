/*
 * Renders the JSON-RPC errors as text in two forms: display gives the line meant for users, and
 * debug_text gives the structured form built with the platform's Tuple and Record builders. Each
 * variant is handled by a local visitor struct passed to std::visit, so adding an alternative to
 * either variant fails to compile until its visitor gains a matching overload.
 */
#include "rpc-client-api/src/rpc_error.hpp"

#include <fmt/format.h>

#include "platform/core/debug.hpp"

namespace orvane_rpc_client_api::request {

namespace dbg = tolvik::debug;

std::string RpcResponseErrorData::display() const {
  // Only a preflight failure with at least one log line yields text; Empty, NodeUnhealthy, absent
  // logs and an empty list all give an empty string.
  const auto* failure = std::get_if<SendTransactionPreflightFailure>(&value);
  if (!failure || !failure->result.logs || failure->result.logs->empty()) return {};
  const auto& logs = *failure->result.logs;
  // With logs {"a", "b"} the result is "2 log messages:\n  a\n  b\n", bounded by BoundedText.
  dbg::BoundedText out(fmt::format("{} log messages:\n", logs.size()));
  // The node's lines, each kept on one line of the list.
  for (const auto& line : logs) out.raw("  ").escaped(line).raw("\n");
  return out.finish();
}

std::string debug_text(const RpcResponseErrorData& data) {
  struct Visit {
    std::string operator()(const RpcResponseErrorData::Empty&) const { return "Empty"; }
    std::string operator()(const RpcResponseErrorData::SendTransactionPreflightFailure& v) const {
      return dbg::Tuple("SendTransactionPreflightFailure").field(v.result).finish();
    }
    std::string operator()(const RpcResponseErrorData::NodeUnhealthy& v) const {
      return dbg::Record("NodeUnhealthy").field("num_slots_behind", v.num_slots_behind).finish();
    }
  };
  return std::visit(Visit{}, data.value);
}

std::string RpcError::display() const {
  struct Visit {
    std::string operator()(const RpcRequestError& v) const {
      return "RPC request error: " + v.text;
    }
    std::string operator()(const RpcResponseError& v) const {
      // The data text follows "; " even when it is empty, so a response error with Empty data ends
      // in "; ".
      return fmt::format("RPC response error {}: {}; {}", v.code, dbg::escaped(v.message),
                         v.data.display());
    }
    std::string operator()(const ParseError& v) const { return "parse error: expected " + v.text; }
    std::string operator()(const ForUser& v) const { return v.text; }
  };
  return std::visit(Visit{}, value);
}

std::string debug_text(const RpcError& error) {
  struct Visit {
    std::string operator()(const RpcError::RpcRequestError& v) const {
      return dbg::Tuple("RpcRequestError").field(v.text).finish();
    }
    std::string operator()(const RpcError::RpcResponseError& v) const {
      return dbg::Record("RpcResponseError")
          .field("code", v.code)
          .field("message", v.message)
          .field("data", v.data)
          .finish();
    }
    std::string operator()(const RpcError::ParseError& v) const {
      return dbg::Tuple("ParseError").field(v.text).finish();
    }
    std::string operator()(const RpcError::ForUser& v) const {
      return dbg::Tuple("ForUser").field(v.text).finish();
    }
  };
  return std::visit(Visit{}, error.value);
}

}  // namespace orvane_rpc_client_api::request
