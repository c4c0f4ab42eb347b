// A contract ABI in the standard JSON form: a JSON array of function,
// constructor, fallback, receive, event and error entries.
//
// The reader rejects what the standard form rejects (a value that is not an
// array, an entry that is not an object, an unknown entry type or state
// mutability, a type text that is no Solidity ABI type, a tuple without
// components, members of the wrong JSON kind) and tolerates what common tooling
// tolerates: a missing "type" means function, missing "inputs"/"outputs" are
// empty, a missing parameter name is empty, and the legacy "constant"/"payable"
// flags stand in for a missing "stateMutability". Unknown keys are skipped.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolvik::evm::abi {

enum class StateMutability : std::uint8_t { Pure, View, NonPayable, Payable };

// A parameter type as parsed from its text, without the components of a tuple.
struct ParamType {
  enum class Base : std::uint8_t {
    Uint,
    Int,
    Address,
    Bool,
    FixedBytes,
    Bytes,
    String,
    Function,
    Fixed,
    Ufixed,
    Tuple
  };
  Base base = Base::Bool;
  // Uint, Int, Fixed, Ufixed: the bit width M; FixedBytes: the byte count.
  std::uint16_t size = 0;
  // Fixed, Ufixed: the decimal places N.
  std::uint8_t decimals = 0;
  // Array suffixes from left to right: a length for T[k], nullopt for T[].
  std::vector<std::optional<std::uint64_t>> arrays;

  friend bool operator==(const ParamType&, const ParamType&) = default;
};

// Parses a type text of the JSON form: an elementary type (uint<M>, int<M>,
// uint, int, address, bool, bytes<M>, bytes, string, function, fixed<M>x<N>,
// ufixed<M>x<N>, fixed, ufixed) or "tuple", followed by any number of "[]" or
// "[k]" with k a decimal without leading zeros, at least 1. No blanks.
// nullopt on anything else.
[[nodiscard]] std::optional<ParamType> parse_type(std::string_view text) noexcept;

struct Param {
  std::string name;
  ParamType type;
  std::vector<Param> components;             // the fields of a tuple type
  std::optional<std::string> internal_type;  // the compiler's source-level type, as written
  bool indexed = false;                      // event inputs only
};

// The canonical type text: "uint" as "uint256", a tuple as its components in
// parentheses, then the array suffixes: "(address,uint256)[2][]".
[[nodiscard]] std::string canonical_type(const Param& param);

struct Function {
  std::string name;
  std::vector<Param> inputs;
  std::vector<Param> outputs;
  StateMutability state_mutability = StateMutability::NonPayable;
};
struct Constructor {
  std::vector<Param> inputs;
  StateMutability state_mutability = StateMutability::NonPayable;
};
struct Fallback {
  StateMutability state_mutability = StateMutability::NonPayable;
};
struct Receive {
  StateMutability state_mutability = StateMutability::Payable;
};
struct Event {
  std::string name;
  std::vector<Param> inputs;
  bool anonymous = false;
};
struct Error {
  std::string name;
  std::vector<Param> inputs;
};

using Item = std::variant<Function, Constructor, Fallback, Receive, Event, Error>;

struct ContractAbi {
  std::vector<Item> items;  // in the order of the file
};

// Why a text is not a contract ABI. The message names the place: a line and
// column for JSON syntax, an entry path such as "[3].inputs[0].type" otherwise.
struct ReadError {
  std::string message;
};

// Reads one contract ABI from JSON text; only JSON blanks may follow the value.
// Returns an error on malformed input; never throws; nothing partly read survives.
[[nodiscard]] std::expected<ContractAbi, ReadError> read_abi(std::string_view text) noexcept;

}  // namespace tolvik::evm::abi
