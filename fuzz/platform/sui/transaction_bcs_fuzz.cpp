// Transaction bytes reach the simulated node from outside; type tags come from
// configuration. Decoding must never crash, and what decodes must encode back
// to the same bytes (BCS has one form per value); a parsed type tag must print
// to a text that parses to the same tag.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sui/transaction.hpp"
#include "platform/sui/type_tag.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span bytes(data, size);
  if (const auto tx = tolvik::sui::transaction_from_bcs(bytes)) {
    const auto again = tolvik::sui::to_bcs(*tx);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto tag = tolvik::sui::parse_type_tag(text)) {
    const auto reparsed = tolvik::sui::parse_type_tag(tolvik::sui::to_string(*tag));
    if (!reparsed || *reparsed != *tag) std::abort();
  }
  return 0;
}
