/*
 * Reads the data of a node-unhealthy JSON-RPC error through the JSON library's record reader and
 * the field table below.
 */
#include "rpc-client-api/src/custom_error.hpp"

#include "platform/json/read.hpp"

namespace orvane_rpc_client_api::custom_error {

// Maps the JSON key "numSlotsBehind" to the optional member; the pointer argument only selects
// this overload by type.
constexpr auto json_table(const NodeUnhealthyErrorData*) {
  using tolvik::json::field;
  return tolvik::json::record<NodeUnhealthyErrorData>(
      "NodeUnhealthyErrorData", field("numSlotsBehind", &NodeUnhealthyErrorData::num_slots_behind));
}

std::expected<NodeUnhealthyErrorData, tolvik::json::Error> read_node_unhealthy_error_data(
    const boost::json::value& value) noexcept {
  return tolvik::json::from_value<NodeUnhealthyErrorData>(value);
}

}  // namespace orvane_rpc_client_api::custom_error
