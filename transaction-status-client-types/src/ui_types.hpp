// Source-chain inner instructions and program return data in the JSON form
// that the chain's nodes send. Read and printed only; never written.
#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvane_transaction_status_client_types {

// How return data is encoded; one JSON wire name, "base64".
enum class UiReturnDataEncoding : std::uint8_t { Base64 };

[[nodiscard]] std::string debug_text(UiReturnDataEncoding encoding);

struct UiTransactionReturnData {
  std::string program_id;
  std::pair<std::string, UiReturnDataEncoding> data;

  friend bool operator==(const UiTransactionReturnData&, const UiTransactionReturnData&) = default;
};

// An instruction with its program and accounts as indices into the transaction's keys.
struct UiCompiledInstruction {
  std::uint8_t program_id_index = 0;
  std::vector<std::uint8_t> accounts;
  std::string data;
  std::optional<std::uint32_t> stack_height;

  friend bool operator==(const UiCompiledInstruction&, const UiCompiledInstruction&) = default;
};

// An instruction that its program's parser understood; `parsed` is kept as received.
struct ParsedInstruction {
  std::string program;
  std::string program_id;
  boost::json::value parsed;
  std::optional<std::uint32_t> stack_height;

  friend bool operator==(const ParsedInstruction&, const ParsedInstruction&) = default;
};

// An instruction with its accounts named but its data left encoded.
struct UiPartiallyDecodedInstruction {
  std::string program_id;
  std::vector<std::string> accounts;
  std::string data;
  std::optional<std::uint32_t> stack_height;

  friend bool operator==(const UiPartiallyDecodedInstruction&,
                         const UiPartiallyDecodedInstruction&) = default;
};

struct UiParsedInstruction {
  struct Parsed {
    ParsedInstruction instruction;
    friend bool operator==(const Parsed&, const Parsed&) = default;
  };
  struct PartiallyDecoded {
    UiPartiallyDecodedInstruction instruction;
    friend bool operator==(const PartiallyDecoded&, const PartiallyDecoded&) = default;
  };

  std::variant<Parsed, PartiallyDecoded> value;

  friend bool operator==(const UiParsedInstruction&, const UiParsedInstruction&) = default;
};

struct UiInstruction {
  struct Compiled {
    UiCompiledInstruction instruction;
    friend bool operator==(const Compiled&, const Compiled&) = default;
  };
  struct Parsed {
    UiParsedInstruction instruction;
    friend bool operator==(const Parsed&, const Parsed&) = default;
  };

  std::variant<Compiled, Parsed> value;

  friend bool operator==(const UiInstruction&, const UiInstruction&) = default;
};

// The instructions that the instruction at `index` invoked.
struct UiInnerInstructions {
  std::uint8_t index = 0;
  std::vector<UiInstruction> instructions;

  friend bool operator==(const UiInnerInstructions&, const UiInnerInstructions&) = default;
};

// Record form for records, Name(value) for the union variants, so a partially
// decoded instruction prints as Parsed(PartiallyDecoded(UiPartiallyDecodedInstruction { ... })).
[[nodiscard]] std::string debug_text(const UiTransactionReturnData& value);
[[nodiscard]] std::string debug_text(const UiCompiledInstruction& value);
[[nodiscard]] std::string debug_text(const ParsedInstruction& value);
[[nodiscard]] std::string debug_text(const UiPartiallyDecodedInstruction& value);
[[nodiscard]] std::string debug_text(const UiParsedInstruction& value);
[[nodiscard]] std::string debug_text(const UiInstruction& value);
[[nodiscard]] std::string debug_text(const UiInnerInstructions& value);

}  // namespace orvane_transaction_status_client_types
