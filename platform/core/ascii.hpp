// ASCII text helpers for protocol texts (header names, tokens).
#pragma once

#include <cstddef>
#include <string_view>

namespace tolvik::ascii {

// Equal when compared with ASCII letters folded to lower case; other bytes compare exactly.
[[nodiscard]] constexpr bool iequals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace tolvik::ascii
