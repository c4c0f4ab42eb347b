// Test support: the BN254 known-answer vectors and hex helpers.
#pragma once

#include <algorithm>
#include <array>
#include <boost/json.hpp>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bn254_test {

inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  // Each pair of digits is read with std::stoul in base 16, so an odd length throws here and a
  // pair stoul cannot read throws from it; empty input gives an empty vector.
  if (hex.size() % 2) throw std::invalid_argument("odd hex length");
  std::vector<std::uint8_t> out(hex.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(2 * i, 2)), nullptr, 16));
  }
  return out;
}

template <class Bytes>
std::string to_hex(const Bytes& bytes) {
  // Lower-case, high nibble first: byte 0xa5 becomes "a5".
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

template <std::size_t N>
std::array<std::uint8_t, N> array_from_hex(std::string_view hex) {
  const auto v = from_hex(hex);
  // The length is checked after decoding, so N bytes need exactly 2N hex digits, 64 for N = 32.
  if (v.size() != N) throw std::invalid_argument("wrong length");
  std::array<std::uint8_t, N> out{};
  std::copy(v.begin(), v.end(), out.begin());
  return out;
}

// The whole of one vector file, bn254/<name>.json.
inline boost::json::value load_file(std::string_view name) {
  // TOLVIK_VECTORS_DIR comes from the build, and name must carry its own extension.
  const std::string path = std::string(TOLVIK_VECTORS_DIR) + "/bn254/" + std::string(name);
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::stringstream text;
  text << in.rdbuf();
  return boost::json::parse(text.str());
}

// The cases of one vector file whose "op" is `op`.
inline std::vector<boost::json::object> load_cases(std::string_view name, std::string_view op) {
  const auto doc = load_file(name);
  std::vector<boost::json::object> out;
  for (const auto& c : doc.at("cases").as_array()) {
    if (c.at("op").as_string() == op) out.push_back(c.as_object());
  }
  // An op with no cases throws, so a misspelt op fails instead of passing with nothing tested; any
  // case without "op" throws from at().
  if (out.empty()) throw std::runtime_error("no cases for " + std::string(op));
  return out;
}

inline std::string str(const boost::json::object& o, std::string_view key) {
  return std::string(o.at(key).as_string());
}

}  // namespace bn254_test
