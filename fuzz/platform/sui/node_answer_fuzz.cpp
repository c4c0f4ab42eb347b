// Answers of a Sui full node are outside input: every reader must return a
// value or an error for any JSON, never crash.
#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sui/json_rpc_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  boost::json::error_code ec;
  const auto v =
      boost::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), ec);
  if (ec) return 0;
  namespace rpc = tolvik::sui::json_rpc;
  (void)rpc::read_move_function(v);
  (void)rpc::read_objects(v);
  (void)rpc::read_coin_page(v);
  (void)rpc::read_execution(v);
  (void)rpc::read_u64(v);
  return 0;
}
