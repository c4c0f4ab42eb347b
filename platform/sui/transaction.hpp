// TransactionData V1 of a programmable transaction of Move calls, its BCS
// form, the intent message that is signed, and the transaction digest.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/sui/encoding.hpp"
#include "platform/sui/keys.hpp"
#include "platform/sui/object_id.hpp"
#include "platform/sui/type_tag.hpp"

namespace tolvik::sui {

struct ObjectRef {
  ObjectId id;
  std::uint64_t version = 0;
  Digest32 digest{};  // written as vector<u8> of length 32
  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

struct ImmOrOwnedObject {
  ObjectRef ref;
  friend bool operator==(const ImmOrOwnedObject&, const ImmOrOwnedObject&) = default;
};
struct SharedObject {
  ObjectId id;
  std::uint64_t initial_shared_version = 0;
  bool is_mutable = false;
  friend bool operator==(const SharedObject&, const SharedObject&) = default;
};
struct Receiving {
  ObjectRef ref;
  friend bool operator==(const Receiving&, const Receiving&) = default;
};
using ObjectArg = std::variant<ImmOrOwnedObject, SharedObject, Receiving>;

struct Pure {
  Bytes bytes;  // the value's BCS
  friend bool operator==(const Pure&, const Pure&) = default;
};
using CallArg = std::variant<Pure, ObjectArg>;

struct Argument {
  enum class Kind : std::uint8_t { GasCoin = 0, Input = 1, Result = 2, NestedResult = 3 };
  Kind kind = Kind::GasCoin;
  std::uint16_t index = 0;      // Input, Result, NestedResult
  std::uint16_t sub_index = 0;  // NestedResult
  friend bool operator==(const Argument&, const Argument&) = default;
};

struct MoveCall {
  ObjectId package;
  std::string module;
  std::string function;
  std::vector<TypeTag> type_arguments;
  std::vector<Argument> arguments;
  friend bool operator==(const MoveCall&, const MoveCall&) = default;
};

struct GasData {
  std::vector<ObjectRef> payment;
  SuiAddress owner;
  std::uint64_t price = 0;
  std::uint64_t budget = 0;
  friend bool operator==(const GasData&, const GasData&) = default;
};

// A programmable transaction whose commands are all Move calls.
struct TransactionData {
  std::vector<CallArg> inputs;
  std::vector<MoveCall> commands;
  SuiAddress sender;
  GasData gas;
  std::optional<std::uint64_t> expiration_epoch;  // None when absent
  friend bool operator==(const TransactionData&, const TransactionData&) = default;
};

// BCS of TransactionData::V1.
[[nodiscard]] Bytes to_bcs(const TransactionData& tx);
// Reads what `to_bcs` writes. Other transaction kinds and commands, and
// trailing bytes, are errors (text says what and where); never throws beyond bad_alloc.
[[nodiscard]] std::expected<TransactionData, std::string> transaction_from_bcs(
    std::span<const std::uint8_t> bytes);

// Blake2b-256("TransactionData::" || tx_bytes); shown in base58.
[[nodiscard]] Digest32 transaction_digest(std::span<const std::uint8_t> tx_bytes) noexcept;
// Blake2b-256(00 00 00 || tx_bytes): intent scope TransactionData, version 0, app Sui.
[[nodiscard]] Digest32 intent_digest(std::span<const std::uint8_t> tx_bytes) noexcept;

// flag || signature(64) || public key: 97 bytes for Ed25519, 98 for secp.
[[nodiscard]] Bytes serialized_signature(const KeyPair& key,
                                         std::span<const std::uint8_t> tx_bytes);

struct SignedBy {
  SignatureScheme scheme;
  SuiAddress signer;
};
// Checks a serialized signature over `tx_bytes`; gives the scheme and the
// address of the key that signed, or the reason it was refused.
[[nodiscard]] std::expected<SignedBy, std::string> verify_serialized_signature(
    std::span<const std::uint8_t> serialized, std::span<const std::uint8_t> tx_bytes);

}  // namespace tolvik::sui
