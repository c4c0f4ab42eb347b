// Any text: decoding gives bytes that encode back to the same text, or the
// first character outside the alphabet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base58/base58.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = tolvik::base58::decode(text);
  if (!bytes) {
    const auto& e = bytes.error();
    if (e.index >= size || text[e.index] != e.character) std::abort();
    if (tolvik::base58::kAlphabet.find(e.character) != std::string_view::npos) std::abort();
    return 0;
  }
  if (tolvik::base58::encode(*bytes) != text) std::abort();
  return 0;
}
