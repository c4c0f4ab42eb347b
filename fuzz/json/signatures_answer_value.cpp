// The signatures answer read from a parsed value, as the poller does. Beyond "no
// crash": the value reader and the text reader agree on the compact text of the
// same value (which holds no repeated keys), in outcome and, but for an over-long
// array, in message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "platform/json/read.hpp"
#include "src/models/rpc_model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolvik::models::rpc_model::SignaturesAnswer;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  boost::system::error_code ec;
  const auto value = boost::json::parse(body, ec);
  if (ec) return 0;
  const auto from_value = tolvik::models::rpc_model::read_signatures_answer(value);
  const std::string compact = boost::json::serialize(value);
  // A number beyond the double range parses as infinity, which has no JSON text.
  if (boost::json::parse(compact, ec); ec) return 0;
  const auto from_text = tolvik::json::from_text<SignaturesAnswer>(compact);
  if (from_value.has_value() != from_text.has_value()) std::abort();
  if (from_value) {
    if (*from_value != *from_text) std::abort();
    return 0;
  }
  if (from_value.error().line() != 0 || from_text.error().line() == 0) std::abort();
  const std::string& a = from_value.error().message();
  const std::string& b = from_text.error().message();
  const bool over_long = a.ends_with(tolvik::json::kFewerElements) && b == "trailing characters";
  if (a != b && !over_long) std::abort();
  return 0;
}
