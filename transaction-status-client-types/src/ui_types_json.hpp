// Reading inner instructions and return data from the JSON that the chain's
// nodes send. Records take the object form (camelCase keys, unknown keys
// skipped) or the array form. An instruction is a union without tag: Compiled
// when it reads as a UiCompiledInstruction, else Parsed, which is itself tried
// as a ParsedInstruction and then as a UiPartiallyDecodedInstruction; when
// nothing fits the error is UiInstruction's no-match message.
// Returns the reader's error on malformed input; never throws; nothing partly
// read survives.
#pragma once

#include <array>
#include <string_view>

#include "platform/json/read.hpp"
#include "platform/json/variant.hpp"
#include "transaction-status-client-types/src/ui_types.hpp"

namespace orvane_transaction_status_client_types {

inline constexpr std::array<tolvik::json::VariantName, 1> kUiReturnDataEncodingNames{{{"base64"}}};

// "base64" as a string, or as the only key of an object whose value is null.
template <class In>
[[nodiscard]] tolvik::json::Result json_read(In in, UiReturnDataEncoding& out) {
  auto i = tolvik::json::read_unit_variant(in, kUiReturnDataEncodingNames);
  if (!i) return std::unexpected(std::move(i.error()));
  out = UiReturnDataEncoding::Base64;
  return {};
}

constexpr auto json_table(const UiTransactionReturnData*) {
  using tolvik::json::field;
  return tolvik::json::record<UiTransactionReturnData>(
      "UiTransactionReturnData", field("programId", &UiTransactionReturnData::program_id),
      field("data", &UiTransactionReturnData::data));
}

constexpr auto json_table(const UiCompiledInstruction*) {
  using tolvik::json::field;
  using I = UiCompiledInstruction;
  return tolvik::json::record<I>("UiCompiledInstruction",
                                 field("programIdIndex", &I::program_id_index),
                                 field("accounts", &I::accounts), field("data", &I::data),
                                 field("stackHeight", &I::stack_height));
}

constexpr auto json_table(const ParsedInstruction*) {
  using tolvik::json::field;
  using I = ParsedInstruction;
  return tolvik::json::record<I>("ParsedInstruction", field("program", &I::program),
                                 field("programId", &I::program_id), field("parsed", &I::parsed),
                                 field("stackHeight", &I::stack_height));
}

constexpr auto json_table(const UiPartiallyDecodedInstruction*) {
  using tolvik::json::field;
  using I = UiPartiallyDecodedInstruction;
  return tolvik::json::record<I>("UiPartiallyDecodedInstruction",
                                 field("programId", &I::program_id),
                                 field("accounts", &I::accounts), field("data", &I::data),
                                 field("stackHeight", &I::stack_height));
}

template <class In>
[[nodiscard]] tolvik::json::Result json_read(In in, UiParsedInstruction& out) {
  using P = UiParsedInstruction;
  using tolvik::json::alternative;
  return tolvik::json::read_untagged(
      in, "data did not match any variant of untagged enum UiParsedInstruction",
      alternative<ParsedInstruction>(
          [&](ParsedInstruction v) { out.value = P::Parsed{std::move(v)}; }),
      alternative<UiPartiallyDecodedInstruction>(
          [&](UiPartiallyDecodedInstruction v) { out.value = P::PartiallyDecoded{std::move(v)}; }));
}

template <class In>
[[nodiscard]] tolvik::json::Result json_read(In in, UiInstruction& out) {
  using U = UiInstruction;
  using tolvik::json::alternative;
  return tolvik::json::read_untagged(
      in, "data did not match any variant of untagged enum UiInstruction",
      alternative<UiCompiledInstruction>(
          [&](UiCompiledInstruction v) { out.value = U::Compiled{std::move(v)}; }),
      alternative<UiParsedInstruction>(
          [&](UiParsedInstruction v) { out.value = U::Parsed{std::move(v)}; }));
}

constexpr auto json_table(const UiInnerInstructions*) {
  using tolvik::json::field;
  return tolvik::json::record<UiInnerInstructions>(
      "UiInnerInstructions", field("index", &UiInnerInstructions::index),
      field("instructions", &UiInnerInstructions::instructions));
}

}  // namespace orvane_transaction_status_client_types
