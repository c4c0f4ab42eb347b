// What the keeper asks of a Sui full node, behind one interface, so that the
// transport (JSON-RPC today) can be replaced without touching the builder or
// the writer. Implementations: JsonRpcClient; tests may supply their own.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/error.hpp"
#include "platform/sui/encoding.hpp"
#include "platform/sui/object_id.hpp"
#include "platform/sui/transaction.hpp"

namespace tolvik::sui {

// A parameter type of a Move function as the node describes it.
struct MoveType {
  enum class Kind : std::uint8_t {
    Bool,
    U8,
    U16,
    U32,
    U64,
    U128,
    U256,
    Address,
    Signer,
    Struct,
    Vector,
    TypeParameter,
    Reference,
    MutableReference,
  };
  Kind kind = Kind::Bool;
  std::vector<MoveType> inner;  // Vector, Reference, MutableReference: one; Struct: type arguments
  ObjectId address;             // Struct
  std::string module;           // Struct
  std::string name;             // Struct
  std::uint16_t index = 0;      // TypeParameter

  friend bool operator==(const MoveType&, const MoveType&) = default;
};

struct MoveFunction {
  std::vector<MoveType> parameters;
};

struct Owner {
  enum class Kind : std::uint8_t { Address, Object, Immutable, Shared, ConsensusAddress };
  Kind kind = Kind::Immutable;
  std::uint64_t initial_shared_version = 0;  // Shared; ConsensusAddress: its start version
};

// One object as read with its owner; `error` holds the node's code ("notExists",
// "deleted", ...) when the object could not be read.
struct ObjectRead {
  ObjectRef ref;
  Owner owner;
  std::optional<std::string> error;
};

struct Coin {
  ObjectRef ref;
  std::uint64_t balance = 0;
};

struct CoinPage {
  std::vector<Coin> data;
  std::optional<std::string> next_cursor;
  bool has_next_page = false;
};

struct ExecutionResponse {
  Digest32 digest{};  // the transaction digest; its text is its base58
  // Effects status when the answer carried effects: "success", "failure", ...
  std::optional<std::string> status;
  std::optional<std::string> error;  // the effects' error text of a failure
};

class Client {
 public:
  virtual ~Client() = default;

  // Errors of every call are the service's boxed error; their display text
  // names an endpoint by scheme, host and port only.
  [[nodiscard]] virtual boost::asio::awaitable<std::expected<std::uint64_t, Error>>
  reference_gas_price() = 0;

  [[nodiscard]] virtual boost::asio::awaitable<std::expected<MoveFunction, Error>>
  normalized_move_function(const ObjectId& package, std::string module, std::string function) = 0;

  // One entry per id, in request order. Precondition: ids are distinct.
  [[nodiscard]] virtual boost::asio::awaitable<std::expected<std::vector<ObjectRead>, Error>>
  multi_get_objects(std::vector<ObjectId> ids) = 0;

  // One page of the owner's coins of `coin_type`, starting after `cursor`.
  [[nodiscard]] virtual boost::asio::awaitable<std::expected<CoinPage, Error>> coins(
      SuiAddress owner, std::string coin_type, std::optional<std::string> cursor) = 0;

  // Submits signed transaction bytes and gives the node's answer as it comes
  // (effects certified, local execution not awaited).
  [[nodiscard]] virtual boost::asio::awaitable<std::expected<ExecutionResponse, Error>>
  execute_transaction(Bytes tx_bytes, std::vector<Bytes> signatures) = 0;
};

}  // namespace tolvik::sui
