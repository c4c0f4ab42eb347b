// Reading an InstructionError from JSON: "GenericError" or {"GenericError":null}
// for a variant without data, {"Custom":1} (0 to 4294967295), {"BorshIoError":"text"}.
// Names are compared exactly; a data variant named by a bare string is an error.
// Returns the reader's error on any other input; never throws.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "instruction-error/src/instruction_error.hpp"
#include "platform/json/read.hpp"
#include "platform/json/variant.hpp"

namespace orvane_instruction::error {

// Every variant's JSON name and shape, in declaration order.
[[nodiscard]] inline std::span<const tolvik::json::VariantName> json_variants() {
  using tolvik::json::Shape;
  static const auto table = [] {
    std::array<tolvik::json::VariantName, InstructionError::kind_count> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto kind = static_cast<InstructionError::Kind>(i);
      out[i] = {InstructionError::name(kind),
                InstructionError::has_data(kind) ? Shape::Newtype : Shape::Unit};
    }
    return out;
  }();
  return table;
}

template <class In>
[[nodiscard]] tolvik::json::Result json_read(In in, InstructionError& out) {
  namespace json = tolvik::json;
  using K = InstructionError::Kind;
  std::uint32_t code = 0;
  std::string text;
  auto index = json::read_tagged(in, json_variants(), [&](std::size_t i, auto content) {
    return static_cast<K>(i) == K::Custom ? json::read(content, code) : json::read(content, text);
  });
  if (!index) return std::unexpected(std::move(index.error()));
  switch (const auto kind = static_cast<K>(*index)) {
    case K::Custom:
      out = InstructionError::custom(code);
      break;
    case K::BorshIoError:
      out = InstructionError::borsh_io_error(std::move(text));
      break;
    default:
      out = InstructionError(kind);
  }
  return {};
}

}  // namespace orvane_instruction::error
