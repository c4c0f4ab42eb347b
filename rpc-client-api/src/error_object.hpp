// The error member of a JSON-RPC error answer.
#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <expected>
#include <string>

#include "platform/json/error.hpp"

namespace orvane_rpc_client_api::error_object {

struct RpcErrorObject {
  std::int64_t code = 0;
  std::string message;

  friend bool operator==(const RpcErrorObject&, const RpcErrorObject&) = default;
};

// Reads the error member: "code" a JSON integer within signed 64 bits, "message"
// a string, both required ("code" is checked first), other keys skipped; the
// array form [code, message] is accepted too. Errors carry no position.
// Never throws.
[[nodiscard]] std::expected<RpcErrorObject, tolvik::json::Error> read_rpc_error_object(
    const boost::json::value& value) noexcept;

}  // namespace orvane_rpc_client_api::error_object
