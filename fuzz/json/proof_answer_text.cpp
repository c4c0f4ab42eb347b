// The proof answer read straight from body text. Beyond "no crash": whatever the
// text reader accepts is valid JSON, and reading that JSON as a parsed value gives
// the same answer; every rejection carries a position inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <boost/json/parse.hpp>

#include "platform/json/read.hpp"
#include "src/models/rpc_model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tolvik::models::rpc_model::ProofAnswer;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto from_text = tolvik::models::rpc_model::read_proof_answer(body);
  if (!from_text) {
    const auto& e = from_text.error();
    if (e.line() == 0 || e.column() == 0 || e.message().empty()) std::abort();
    return 0;
  }
  boost::json::parse_options options;
  options.max_depth = tolvik::json::kMaxDepth;
  boost::system::error_code ec;
  const auto value = boost::json::parse(body, ec, {}, options);
  if (ec) std::abort();
  const auto from_value = tolvik::json::from_value<ProofAnswer>(value);
  if (!from_value || *from_value != *from_text) std::abort();
  return 0;
}
