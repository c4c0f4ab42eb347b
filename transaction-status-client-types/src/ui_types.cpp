/*
 * Builds the debug text for the instruction and return-data types. Records print through
 * dbg::Record with named fields, and union wrappers print through dbg::Tuple named after the
 * active alternative. Nested fields reuse the matching debug_text overloads, so one call on a
 * UiInnerInstructions prints the whole tree.
 */
#include "transaction-status-client-types/src/ui_types.hpp"

#include "platform/core/debug.hpp"
#include "platform/json/value_debug.hpp"

namespace orvane_transaction_status_client_types {

namespace dbg = tolvik::debug;

// The enum has a single value, so the argument is ignored and the result is always "Base64".
std::string debug_text(UiReturnDataEncoding) { return "Base64"; }

std::string debug_text(const UiTransactionReturnData& value) {
  // The pair has no field names, so it prints as an unnamed tuple of the encoded string and then
  // its encoding, inserted as already formatted text.
  return dbg::Record("UiTransactionReturnData")
      .field("program_id", value.program_id)
      .raw("data", dbg::Tuple("").field(value.data.first).field(value.data.second).finish())
      .finish();
}

std::string debug_text(const UiCompiledInstruction& value) {
  return dbg::Record("UiCompiledInstruction")
      .field("program_id_index", value.program_id_index)
      .field("accounts", value.accounts)
      .field("data", value.data)
      .field("stack_height", value.stack_height)
      .finish();
}

std::string debug_text(const ParsedInstruction& value) {
  // `parsed` holds arbitrary JSON, so it goes through the JSON value printer rather than a typed
  // field.
  return dbg::Record("ParsedInstruction")
      .field("program", value.program)
      .field("program_id", value.program_id)
      .raw("parsed", tolvik::json::debug_value(value.parsed))
      .field("stack_height", value.stack_height)
      .finish();
}

std::string debug_text(const UiPartiallyDecodedInstruction& value) {
  return dbg::Record("UiPartiallyDecodedInstruction")
      .field("program_id", value.program_id)
      .field("accounts", value.accounts)
      .field("data", value.data)
      .field("stack_height", value.stack_height)
      .finish();
}

std::string debug_text(const UiParsedInstruction& value) {
  // The variant has two alternatives, so when it does not hold Parsed it holds PartiallyDecoded.
  if (const auto* p = std::get_if<UiParsedInstruction::Parsed>(&value.value)) {
    return dbg::Tuple("Parsed").field(p->instruction).finish();
  }
  const auto& d = std::get<UiParsedInstruction::PartiallyDecoded>(value.value);
  return dbg::Tuple("PartiallyDecoded").field(d.instruction).finish();
}

std::string debug_text(const UiInstruction& value) {
  // Same two-way split: if it is not Compiled, it is Parsed.
  if (const auto* c = std::get_if<UiInstruction::Compiled>(&value.value)) {
    return dbg::Tuple("Compiled").field(c->instruction).finish();
  }
  return dbg::Tuple("Parsed")
      .field(std::get<UiInstruction::Parsed>(value.value).instruction)
      .finish();
}

std::string debug_text(const UiInnerInstructions& value) {
  return dbg::Record("UiInnerInstructions")
      .field("index", value.index)
      .field("instructions", value.instructions)
      .finish();
}

}  // namespace orvane_transaction_status_client_types
