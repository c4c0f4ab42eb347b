/*
 * Parses ABI type text into a ParamType and prints a Param back in canonical form. parse_type
 * splits the text at its first '[': base_type maps the part before it to a base, a size and
 * decimals, and each following "[k]" or "[]" adds an array dimension in the order read.
 * canonical_type reverses this and spells out defaults: "uint" is stored with width 256 and prints
 * as "uint256", and a tuple prints as its components' canonical types in parentheses, recursively.
 */
#include <fmt/format.h>

#include <limits>

#include "platform/evm/abi.hpp"

namespace tolvik::evm::abi {

namespace {

using Base = ParamType::Base;

// A decimal without sign, blanks or leading zeros ("0" itself reads as 0).
std::optional<std::uint64_t> decimal(std::string_view text) noexcept {
  // Rejects the empty text and leading zeros such as "08", so each number has one spelling.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Fails before value * 10 + digit would pass the 64-bit maximum, so a long digit string is
    // rejected instead of wrapping.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// M of uint<M>, int<M>, fixed<M>x<N>: a multiple of 8 from 8 to 256.
std::optional<std::uint16_t> bit_width(std::string_view text) noexcept {
  const auto m = decimal(text);
  // For example "7", "12" and "264" are rejected, "8" and "256" accepted.
  if (!m || *m < 8 || *m > 256 || *m % 8 != 0) return std::nullopt;
  return static_cast<std::uint16_t>(*m);
}

std::optional<ParamType> fixed_point(Base base, std::string_view rest) noexcept {
  // A bare "fixed" or "ufixed" means 128 bits with 18 decimals.
  if (rest.empty()) return ParamType{base, 128, 18, {}};
  const auto x = rest.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto m = bit_width(rest.substr(0, x));
  const auto n = decimal(rest.substr(x + 1));
  // N must lie in 1..80, so "fixed128x0" is rejected.
  if (!m || !n || *n < 1 || *n > 80) return std::nullopt;
  return ParamType{base, *m, static_cast<std::uint8_t>(*n), {}};
}

std::optional<ParamType> base_type(std::string_view text) noexcept {
  if (text == "address") return ParamType{Base::Address, 0, 0, {}};
  if (text == "bool") return ParamType{Base::Bool, 0, 0, {}};
  if (text == "string") return ParamType{Base::String, 0, 0, {}};
  if (text == "bytes") return ParamType{Base::Bytes, 0, 0, {}};
  if (text == "function") return ParamType{Base::Function, 0, 0, {}};
  if (text == "tuple") return ParamType{Base::Tuple, 0, 0, {}};
  if (text == "uint") return ParamType{Base::Uint, 256, 0, {}};
  if (text == "int") return ParamType{Base::Int, 256, 0, {}};
  const auto rest = [&](std::string_view prefix) { return text.substr(prefix.size()); };
  // The bare "uint" and "int" were matched above, so any text after these prefixes must be a valid
  // width: "uintx" and "uint7" fail.
  if (text.starts_with("uint")) {
    if (const auto m = bit_width(rest("uint"))) return ParamType{Base::Uint, *m, 0, {}};
    return std::nullopt;
  }
  if (text.starts_with("int")) {
    if (const auto m = bit_width(rest("int"))) return ParamType{Base::Int, *m, 0, {}};
    return std::nullopt;
  }
  if (text.starts_with("ufixed")) return fixed_point(Base::Ufixed, rest("ufixed"));
  if (text.starts_with("fixed")) return fixed_point(Base::Fixed, rest("fixed"));
  // Bare "bytes" was matched above; "bytes32" becomes FixedBytes of size 32, and "bytes0" or
  // "bytes33" fail.
  if (text.starts_with("bytes")) {
    const auto m = decimal(rest("bytes"));
    if (!m || *m < 1 || *m > 32) return std::nullopt;
    return ParamType{Base::FixedBytes, static_cast<std::uint16_t>(*m), 0, {}};
  }
  return std::nullopt;
}

}  // namespace

// "uint8[2][]" gives Uint of width 8 with dimensions {2, none}; "uint[", "uint[]x", "uint[0]" and
// "uint[01]" are all rejected. Allocation failure while adding dimensions also yields no type.
std::optional<ParamType> parse_type(std::string_view text) noexcept {
  try {
    const auto open = text.find('[');
    auto type = base_type(text.substr(0, open));
    if (!type || open == std::string_view::npos) return type;
    std::string_view rest = text.substr(open);
    while (!rest.empty()) {
      const auto close = rest.find(']');
      // Each dimension must begin exactly where the previous one ended.
      if (rest[0] != '[' || close == std::string_view::npos) return std::nullopt;
      const std::string_view inside = rest.substr(1, close - 1);
      if (inside.empty()) {
        type->arrays.emplace_back(std::nullopt);
      } else {
        const auto k = decimal(inside);
        if (!k || *k == 0) return std::nullopt;
        type->arrays.emplace_back(*k);
      }
      rest.remove_prefix(close + 1);
    }
    return type;
  } catch (...) {  // allocation failure
    return std::nullopt;
  }
}

// A tuple's text comes from its components, not its type: components uint and address[] under type
// "tuple[2]" give "(uint256,address[])[2]".
std::string canonical_type(const Param& param) {
  const ParamType& t = param.type;
  std::string out;
  switch (t.base) {
    case Base::Uint:
      out = fmt::format("uint{}", t.size);
      break;
    case Base::Int:
      out = fmt::format("int{}", t.size);
      break;
    case Base::Address:
      out = "address";
      break;
    case Base::Bool:
      out = "bool";
      break;
    case Base::FixedBytes:
      out = fmt::format("bytes{}", t.size);
      break;
    case Base::Bytes:
      out = "bytes";
      break;
    case Base::String:
      out = "string";
      break;
    case Base::Function:
      out = "function";
      break;
    case Base::Fixed:
      // The unary plus makes the 8-bit decimals print as a number instead of a character.
      out = fmt::format("fixed{}x{}", t.size, +t.decimals);
      break;
    case Base::Ufixed:
      out = fmt::format("ufixed{}x{}", t.size, +t.decimals);
      break;
    case Base::Tuple: {
      out = '(';
      for (std::size_t i = 0; i < param.components.size(); ++i) {
        if (i) out += ',';
        out += canonical_type(param.components[i]);
      }
      out += ')';
      break;
    }
  }
  for (const auto& k : t.arrays) out += k ? fmt::format("[{}]", *k) : std::string("[]");
  return out;
}

}  // namespace tolvik::evm::abi
