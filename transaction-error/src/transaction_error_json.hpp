// Reading a TransactionError from JSON:
//   "AccountInUse" or {"AccountInUse":null}     a variant without data
//   {"InstructionError":[0,{"Custom":1}]}       instruction index (0 to 255), InstructionError
//   {"DuplicateInstruction":3}                  instruction index
//   {"InsufficientFundsForRent":{"account_index":1}}   also ProgramExecutionTemporarilyRestricted;
//                                                      other keys skipped, object form only
// Names are compared exactly; a data variant named by a bare string is an error.
// Returns the reader's error on any other input; never throws.
#pragma once

#include <cstdint>
#include <string_view>

#include "instruction-error/src/instruction_error_json.hpp"
#include "platform/json/tagged.hpp"
#include "transaction-error/src/transaction_error.hpp"

namespace orvane_transaction_error {

namespace json_detail {

// The content of the two struct variants.
struct AccountIndex {
  std::uint8_t account_index = 0;
};

inline constexpr auto account_index_table =
    tolvik::json::record<AccountIndex>(
        "", tolvik::json::field("account_index", &AccountIndex::account_index))
        .expecting("struct variant")
        .accepting(tolvik::json::Forms::Object);

inline constexpr std::string_view kInstructionErrorTuple =
    "tuple variant TransactionError::InstructionError";
inline constexpr std::string_view kInstructionErrorTupleLength =
    "tuple variant TransactionError::InstructionError with 2 elements";

}  // namespace json_detail

template <class In>
[[nodiscard]] tolvik::json::Result json_read(In in, TransactionError& out) {
  namespace json = tolvik::json;
  using K = TransactionError::Kind;
  return json::read_tagged(
      in, TransactionError::variant_names(),
      [&](std::size_t i) -> json::Result {
        const auto kind = static_cast<K>(i);
        if (TransactionError::has_data(kind)) {
          const std::string_view shape = kind == K::InstructionError       ? "tuple variant"
                                         : kind == K::DuplicateInstruction ? "newtype variant"
                                                                           : "struct variant";
          return std::unexpected(in.error(json::Error::invalid_type("unit variant", shape)));
        }
        out = TransactionError(kind);
        return {};
      },
      [&](std::size_t i, auto content) -> json::Result {
        switch (const auto kind = static_cast<K>(i)) {
          case K::InstructionError: {
            auto k = content.peek();
            if (!k) return std::unexpected(std::move(k.error()));
            if (*k != json::Kind::Array)
              return std::unexpected(content.invalid_type("tuple variant"));
            std::uint8_t index = 0;
            InstructionError error;
            auto n = content.array(2, [&](std::size_t e, auto element) -> json::Result {
              return e == 0 ? json::read(element, index) : json::read(element, error);
            });
            if (!n) return std::unexpected(std::move(n.error()));
            if (*n < 2) {
              return std::unexpected(content.error(json::Error::invalid_length(
                  *n, *n == 0 ? json_detail::kInstructionErrorTuple
                              : json_detail::kInstructionErrorTupleLength)));
            }
            out = TransactionError::instruction_error(index, std::move(error));
            return {};
          }
          case K::DuplicateInstruction: {
            std::uint8_t index = 0;
            if (auto r = json::read(content, index); !r) return r;
            out = TransactionError::duplicate_instruction(index);
            return {};
          }
          case K::InsufficientFundsForRent:
          case K::ProgramExecutionTemporarilyRestricted: {
            json_detail::AccountIndex v;
            if (auto r = json::read_record(content, v, json_detail::account_index_table); !r) {
              return r;
            }
            out = kind == K::InsufficientFundsForRent
                      ? TransactionError::insufficient_funds_for_rent(v.account_index)
                      : TransactionError::program_execution_temporarily_restricted(v.account_index);
            return {};
          }
          default:
            if (auto r = json::read_unit(content); !r) return r;
            out = TransactionError(kind);
            return {};
        }
      });
}

}  // namespace orvane_transaction_error
