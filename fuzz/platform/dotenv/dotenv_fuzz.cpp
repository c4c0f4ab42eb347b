// A `.env` file is outside input: the reader must never crash on it, every entry it
// hands out must have a well-formed key and a value that can go into the environment,
// and a reported malformed line must exist in the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dotenv/dotenv.hpp"

namespace {

bool key_ok(std::string_view k) {
  auto word = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (k.empty() || !word(k[0])) return false;
  return std::all_of(k.begin(), k.end(),
                     [&](char c) { return word(c) || (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tolvik::dotenv::Lookup lookup = [](std::string_view name) -> std::optional<std::string> {
    if (name.size() % 2) return std::string(name) + "$";  // substitution output is not re-read
    return std::nullopt;
  };
  const auto r = tolvik::dotenv::parse(text, lookup, [](tolvik::dotenv::Entry e) {
    if (!key_ok(e.key) || e.value.find('\0') != std::string::npos) std::abort();
  });
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (!r && (r.error().line < 1 || r.error().line > lines)) std::abort();
  return 0;
}
