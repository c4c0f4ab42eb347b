// Reads arbitrary JSON as the simulation result of a preflight failure, as the
// transport does with an error answer's data, and prints every text the error
// model makes of it: the result's debug text, and the display and debug texts of
// the client error holding it (or of the reader's error).
#include <boost/json/parse.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "platform/core/debug.hpp"
#include "rpc-client-api/src/client_error.hpp"
#include "rpc-client-api/src/response.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace api = orvane_rpc_client_api;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  boost::system::error_code ec;
  const boost::json::value value = boost::json::parse(text, ec);
  if (ec) return 0;
  auto result = api::response::read_simulate_transaction_result(value);
  if (!result) {
    (void)result.error().debug();
    (void)api::client_error::Error(result.error()).display();
    return 0;
  }
  (void)tolvik::debug::of(*result);
  const api::client_error::Error error(
      api::request::RpcError{api::request::RpcError::RpcResponseError{
          -32002, "Transaction simulation failed",
          api::request::RpcResponseErrorData{
              api::request::RpcResponseErrorData::SendTransactionPreflightFailure{
                  std::move(*result)}}}});
  (void)error.display();
  (void)tolvik::debug::of(error);
  return 0;
}
