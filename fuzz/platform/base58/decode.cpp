// Any text: decoding gives bytes that encode back to the same text, or the
// first character outside the alphabet; decoding to exactly 32 bytes agrees
// with a full decode and a length check.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base58/base58.hpp"

namespace {

using tolvik::base58::DecodeError;
using tolvik::base58::LengthError;

void check_exact(std::string_view text,
                 const std::expected<std::vector<std::uint8_t>, DecodeError>& full) {
  const auto exact = tolvik::base58::decode_exact<32>(text);
  if (!full) {
    const auto* e = exact ? nullptr : std::get_if<DecodeError>(&exact.error());
    if (!e || *e != full.error()) std::abort();
    return;
  }
  if (full->size() == 32) {
    if (!exact || !std::equal(exact->begin(), exact->end(), full->begin())) std::abort();
    return;
  }
  const auto* e = exact ? nullptr : std::get_if<LengthError>(&exact.error());
  if (!e || e->expected != 32 || e->text_length != text.size()) std::abort();
  if (e->got ? *e->got != full->size() : text.size() <= 44 || full->size() <= 32) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = tolvik::base58::decode(text);
  check_exact(text, bytes);
  if (!bytes) {
    const auto& e = bytes.error();
    if (e.index >= size || text[e.index] != e.character) std::abort();
    if (tolvik::base58::kAlphabet.find(e.character) != std::string_view::npos) std::abort();
    return 0;
  }
  if (tolvik::base58::encode(*bytes) != text) std::abort();
  return 0;
}
