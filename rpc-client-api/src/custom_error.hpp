// Data of the JSON-RPC error answers that the client understands beyond the
// simulation result.
#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <expected>
#include <optional>

#include "platform/json/error.hpp"

namespace orvane_rpc_client_api::custom_error {

// The data of error code -32005: how many slots the node lags behind, when it says.
struct NodeUnhealthyErrorData {
  std::optional<std::uint64_t> num_slots_behind;

  friend bool operator==(const NodeUnhealthyErrorData&, const NodeUnhealthyErrorData&) = default;
};

// Reads {"numSlotsBehind": n} (missing or null: absent; other keys skipped) or
// the one-element array [n]; n must be an unsigned 64-bit integer. Anything
// else (another array length, a scalar, null) is an error without position.
// Never throws.
[[nodiscard]] std::expected<NodeUnhealthyErrorData, tolvik::json::Error>
read_node_unhealthy_error_data(const boost::json::value& value) noexcept;

}  // namespace orvane_rpc_client_api::custom_error
