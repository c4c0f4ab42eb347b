// Test support: JSON texts whose documents take many times their size in memory.
#pragma once

#include <cstddef>
#include <string>

namespace tolvik::testing {

// `[[[…[0]…]],…,0]`: arrays 28 deep, repeated to at most `bytes` of text.
inline std::string nested_arrays(std::size_t bytes) {
  const std::string one = std::string(28, '[') + "0" + std::string(28, ']') + ",";
  std::string out = "[";
  while (out.size() + one.size() + 2 <= bytes) out += one;
  return out + "0]";
}

// `[{"":0},…,0]`, at most `bytes` of text.
inline std::string tiny_objects(std::size_t bytes) {
  std::string out = "[";
  while (out.size() + 9 <= bytes) out += R"({"":0},)";
  return out + "0]";
}

}  // namespace tolvik::testing
