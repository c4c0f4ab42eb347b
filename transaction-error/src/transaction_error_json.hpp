// Reading a TransactionError from JSON:
//   "AccountInUse" or {"AccountInUse":null}     a variant without data
//   {"InstructionError":[0,{"Custom":1}]}       instruction index (0 to 255), InstructionError
//   {"DuplicateInstruction":3}                  instruction index
//   {"InsufficientFundsForRent":{"account_index":1}}   also ProgramExecutionTemporarilyRestricted;
//                                                      other keys skipped, object form only
// Names are compared exactly; a data variant named by a bare string is an error.
// Returns the reader's error on any other input; never throws.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "instruction-error/src/instruction_error_json.hpp"
#include "platform/json/read.hpp"
#include "platform/json/variant.hpp"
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

// The InstructionError tuple: exactly [index, error]. An empty array names the
// tuple variant alone, a one-element array the variant with its length.
template <class In>
[[nodiscard]] tolvik::json::Result read_instruction_error_tuple(In in, std::uint8_t& index,
                                                                InstructionError& error) {
  namespace json = tolvik::json;
  auto k = in.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != json::Kind::Array) return std::unexpected(in.invalid_type("tuple variant"));
  auto n = in.array(2, [&](std::size_t e, auto element) -> json::Result {
    return e == 0 ? json::read(element, index) : json::read(element, error);
  });
  if (!n) return std::unexpected(std::move(n.error()));
  if (*n < 2) {
    return std::unexpected(in.error(json::Error::invalid_length(
        *n, *n == 0 ? kInstructionErrorTuple : kInstructionErrorTupleLength)));
  }
  return {};
}

}  // namespace json_detail

// Every variant's JSON name and shape, in declaration order.
[[nodiscard]] inline std::span<const tolvik::json::VariantName> json_variants() {
  using tolvik::json::Shape;
  using K = TransactionError::Kind;
  static const auto table = [] {
    std::array<tolvik::json::VariantName, TransactionError::kind_count> out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto kind = static_cast<K>(i);
      const Shape shape = kind == K::InstructionError        ? Shape::Tuple
                          : kind == K::DuplicateInstruction  ? Shape::Newtype
                          : TransactionError::has_data(kind) ? Shape::Struct
                                                             : Shape::Unit;
      out[i] = {TransactionError::name(kind), shape};
    }
    return out;
  }();
  return table;
}

template <class In>
[[nodiscard]] tolvik::json::Result json_read(In in, TransactionError& out) {
  namespace json = tolvik::json;
  using K = TransactionError::Kind;
  std::uint8_t index = 0;
  InstructionError error;
  auto variant = json::read_tagged(in, json_variants(), [&](std::size_t i, auto content) {
    switch (static_cast<K>(i)) {
      case K::InstructionError:
        return json_detail::read_instruction_error_tuple(content, index, error);
      case K::DuplicateInstruction:
        return json::read(content, index);
      default: {
        json_detail::AccountIndex v;
        auto r = json::read_record(content, v, json_detail::account_index_table);
        index = v.account_index;
        return r;
      }
    }
  });
  if (!variant) return std::unexpected(std::move(variant.error()));
  switch (const auto kind = static_cast<K>(*variant)) {
    case K::InstructionError:
      out = TransactionError::instruction_error(index, std::move(error));
      break;
    case K::DuplicateInstruction:
      out = TransactionError::duplicate_instruction(index);
      break;
    case K::InsufficientFundsForRent:
      out = TransactionError::insufficient_funds_for_rent(index);
      break;
    case K::ProgramExecutionTemporarilyRestricted:
      out = TransactionError::program_execution_temporarily_restricted(index);
      break;
    default:
      out = TransactionError(kind);
  }
  return {};
}

}  // namespace orvane_transaction_error
