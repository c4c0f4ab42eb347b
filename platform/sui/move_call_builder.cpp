/*
 * Builds one Move call's TransactionData in steps that each need the one before: parse the type
 * arguments, read the function's parameter types, split the arguments into object ids and pure
 * values, read all objects in one request, then page through the sender's SUI coins for gas.
 * Inputs are laid out one per parameter, so argument i is always Input(i). Failures return at
 * once, naming an argument by its one-based position where one is at fault.
 */
#include "platform/sui/move_call_builder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <span>

#include "platform/core/debug.hpp"

namespace tolvik::sui {
namespace {

using K = MoveType::Kind;

// Far more pages than any real account's coins fill.
constexpr std::size_t kMaxCoinPages = 1000;

std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error(std::move(message)));
}

// A node error entry becomes an argument error with the node's text escaped. Shared and
// consensus-address objects go by id and initial shared version, mutable unless the parameter is a
// K::Reference; any other owner kind goes by the object's current reference.
std::expected<ObjectArg, std::string> object_arg(const MoveType& param, const ObjectRead& obj) {
  if (obj.error) {
    return std::unexpected("object " + obj.ref.id.to_string() + ": " + debug::escaped(*obj.error));
  }
  const bool by_shared_ref = param.kind == K::Reference;
  switch (obj.owner.kind) {
    case Owner::Kind::Shared:
    case Owner::Kind::ConsensusAddress:
      return ObjectArg{SharedObject{obj.ref.id, obj.owner.initial_shared_version, !by_shared_ref}};
    default:
      return ObjectArg{ImmOrOwnedObject{obj.ref}};
  }
}

}  // namespace

boost::asio::awaitable<std::expected<TransactionData, Error>> build_move_call(
    Client& client, MoveCallRequest request) {
  // Checked before any node request: a budget of 100 at a price of 1000 fails with no traffic.
  if (request.gas_budget < request.gas_price) {
    co_return fail(fmt::format("gas budget {} is below the gas price {}", request.gas_budget,
                               request.gas_price));
  }
  std::vector<TypeTag> type_args;
  for (const auto& text : request.type_arguments) {
    auto tag = parse_type_tag(text);
    if (!tag)
      co_return fail(fmt::format("invalid type argument {}: {}", debug::quoted(text), tag.error()));
    type_args.push_back(std::move(*tag));
  }

  auto function =
      co_await client.normalized_move_function(request.package, request.module, request.function);
  if (!function) co_return std::unexpected(function.error());
  auto params = std::move(function->parameters);
  if (!params.empty() && is_tx_context(params.back())) params.pop_back();
  if (params.size() != request.arguments.size()) {
    co_return fail(fmt::format("function {}::{} takes {} arguments, {} given", request.module,
                               request.function, params.size(), request.arguments.size()));
  }

  // Object arguments first, read in one request.
  std::vector<std::size_t> object_positions;
  std::vector<ObjectId> object_ids;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (is_pure_parameter(params[i], type_args)) continue;
    const auto& v = request.arguments[i].json();
    // Any non-pure parameter needs a string that parses as an object id; a number or any other
    // JSON value fails like an empty id.
    const auto id =
        v.is_string() ? ObjectId::parse(v.as_string()) : std::unexpected(ObjectIdError::Empty);
    if (!id) co_return fail(fmt::format("argument {}: expected an object id", i + 1));
    // The same id for two parameters is refused: arguments 1 and 3 both naming 0x6 fail on
    // argument 3.
    if (std::find(object_ids.begin(), object_ids.end(), *id) != object_ids.end()) {
      co_return fail(fmt::format("argument {}: object {} is given twice", i + 1, id->to_string()));
    }
    object_positions.push_back(i);
    object_ids.push_back(*id);
  }
  std::vector<ObjectRead> objects;
  if (!object_ids.empty()) {
    auto read = co_await client.multi_get_objects(object_ids);
    if (!read) co_return std::unexpected(read.error());
    if (read->size() != object_ids.size()) {
      co_return fail(fmt::format("asked for {} objects, got {}", object_ids.size(), read->size()));
    }
    objects = std::move(*read);
    // Entries carry their own id only when read; fill it in for error entries.
    for (std::size_t j = 0; j < objects.size(); ++j) {
      if (objects[j].error) objects[j].ref.id = object_ids[j];
    }
  }

  TransactionData tx;
  // Every slot starts as an empty Pure so object inputs can be placed by index before the pure
  // values are encoded.
  tx.inputs.resize(params.size(), Pure{});
  for (std::size_t j = 0; j < object_positions.size(); ++j) {
    const auto i = object_positions[j];
    // Only successful reads are checked for identity; an error entry already carries the requested
    // id from the fill above.
    if (!objects[j].error && objects[j].ref.id != object_ids[j]) {
      co_return fail(fmt::format("object {} answered for {}", objects[j].ref.id.to_string(),
                                 object_ids[j].to_string()));
    }
    auto arg = object_arg(params[i], objects[j]);
    if (!arg) co_return fail(fmt::format("argument {}: {}", i + 1, arg.error()));
    tx.inputs[i] = std::move(*arg);
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (!is_pure_parameter(params[i], type_args)) continue;
    auto bytes = pure_bcs(params[i], request.arguments[i].json(), type_args);
    if (!bytes) co_return fail(fmt::format("argument {}: {}", i + 1, bytes.error()));
    tx.inputs[i] = Pure{std::move(*bytes)};
  }

  MoveCall call{request.package, request.module, request.function, std::move(type_args), {}};
  for (std::size_t i = 0; i < params.size(); ++i) {
    call.arguments.push_back({Argument::Kind::Input, static_cast<std::uint16_t>(i), 0});
  }
  tx.commands.push_back(std::move(call));

  // Gas: a coin that can carry the whole budget and is not already an input.
  std::optional<ObjectRef> gas;
  std::optional<std::string> cursor;
  // Digests, not the texts: a node could send cursors as long as its answers.
  std::set<Digest32> seen_cursors;
  // pages counts fetched pages; the loop leaves on a found coin, a last page, a repeated cursor or
  // the page limit.
  for (std::size_t pages = 1; !gas; ++pages) {
    auto page = co_await client.coins(request.sender, "0x2::sui::SUI", cursor);
    if (!page) co_return std::unexpected(page.error());
    for (const auto& coin : page->data) {
      // The first coin large enough wins, not the smallest; one already used as an object input is
      // skipped so no object is both an input and gas.
      if (coin.balance >= request.gas_budget &&
          std::find(object_ids.begin(), object_ids.end(), coin.ref.id) == object_ids.end()) {
        gas = coin.ref;
        break;
      }
    }
    if (gas || !page->has_next_page || !page->next_cursor) break;
    const auto& next = *page->next_cursor;
    const auto next_digest =
        blake2b256(std::span(reinterpret_cast<const std::uint8_t*>(next.data()), next.size()));
    if (!seen_cursors.insert(next_digest).second) {
      co_return fail(fmt::format("the coin listing of {} repeats a cursor after {} pages",
                                 request.sender.to_string(), pages));
    }
    // Tested after the coin search, so a thousandth page that holds a coin or is the last still
    // succeeds; only one pointing further fails.
    if (pages == kMaxCoinPages) {
      co_return fail(fmt::format("the coin listing of {} goes on beyond {} pages",
                                 request.sender.to_string(), kMaxCoinPages));
    }
    cursor = next;
  }
  if (!gas) {
    co_return fail(fmt::format("no SUI coin of {} with a balance of at least {} to pay for gas",
                               request.sender.to_string(), request.gas_budget));
  }

  tx.sender = request.sender;
  tx.gas = GasData{{*gas}, request.sender, request.gas_price, request.gas_budget};
  co_return tx;
}

}  // namespace tolvik::sui
