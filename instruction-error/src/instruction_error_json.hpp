// Reading an InstructionError from JSON: "GenericError" or {"GenericError":null}
// for a variant without data, {"Custom":1} (0 to 4294967295), {"BorshIoError":"text"}.
// Names are compared exactly; a data variant named by a bare string is an error.
// Returns the reader's error on any other input; never throws.
#pragma once

#include <cstdint>
#include <string>

#include "instruction-error/src/instruction_error.hpp"
#include "platform/json/tagged.hpp"

namespace orvane_instruction::error {

template <class In>
[[nodiscard]] tolvik::json::Result json_read(In in, InstructionError& out) {
  namespace json = tolvik::json;
  using K = InstructionError::Kind;
  return json::read_tagged(
      in, InstructionError::variant_names(),
      [&](std::size_t i) -> json::Result {
        const auto kind = static_cast<K>(i);
        if (InstructionError::has_data(kind)) {
          return std::unexpected(
              in.error(json::Error::invalid_type("unit variant", "newtype variant")));
        }
        out = InstructionError(kind);
        return {};
      },
      [&](std::size_t i, auto content) -> json::Result {
        const auto kind = static_cast<K>(i);
        if (kind == K::Custom) {
          std::uint32_t code = 0;
          if (auto r = json::read(content, code); !r) return r;
          out = InstructionError::custom(code);
          return {};
        }
        if (kind == K::BorshIoError) {
          std::string text;
          if (auto r = json::read(content, text); !r) return r;
          out = InstructionError::borsh_io_error(std::move(text));
          return {};
        }
        if (auto r = json::read_unit(content); !r) return r;
        out = InstructionError(kind);
        return {};
      });
}

}  // namespace orvane_instruction::error
