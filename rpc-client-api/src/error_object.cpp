/*
 * Reads the error member of a JSON-RPC error answer into RpcErrorObject through the JSON library's
 * record reader and the field table below.
 */
#include "rpc-client-api/src/error_object.hpp"

#include "platform/json/read.hpp"

namespace orvane_rpc_client_api::error_object {

// Maps the JSON keys "code" and "message" onto the record's members; the pointer argument only
// selects this overload by type.
constexpr auto json_table(const RpcErrorObject*) {
  using tolvik::json::field;
  return tolvik::json::record<RpcErrorObject>("RpcErrorObject",
                                              field("code", &RpcErrorObject::code),
                                              field("message", &RpcErrorObject::message));
}

std::expected<RpcErrorObject, tolvik::json::Error> read_rpc_error_object(
    const boost::json::value& value) noexcept {
  return tolvik::json::from_value<RpcErrorObject>(value);
}

}  // namespace orvane_rpc_client_api::error_object
