/*
 * Turns the "result" values of the Sui JSON-RPC calls into typed structures, returning a short
 * message on the first mismatch. Small helpers read a member by key, which is null for a
 * non-object, and then layer type checks on top: text, u64, ObjectId, base58 digest, and an object
 * reference built from those three. Move types are read recursively under a depth cap. Each
 * top-level reader creates one Budget, charges it first with the whole result and then with each
 * string and each vector growth, and stops with budget.exceeded() when a charge is refused.
 * execute_params goes the other way and builds the params for the execute call.
 */
#include "platform/sui/json_rpc_reader.hpp"

#include <fmt/format.h>

#include <boost/json/object.hpp>
#include <charconv>

#include "platform/json/document.hpp"

namespace tolvik::sui::json_rpc {
namespace {

namespace json = boost::json;
using std::unexpected;
using tolvik::json::Budget;

// depth is 0 at the top type, so nesting levels 0 through 16 are read and level 17 is refused.
constexpr int kMaxTypeDepth = 16;

// Returns null both for a non-object and for a missing key, so callers need no separate type
// check.
const json::value* member(const json::value& v, std::string_view key) {
  const auto* o = v.if_object();
  return o ? o->if_contains(key) : nullptr;
}

// A missing member and a non-string member give the same "missing text" message.
std::expected<std::string, std::string> text(const json::value& v, std::string_view key) {
  const auto* m = member(v, key);
  if (!m || !m->is_string()) return unexpected("missing text \"" + std::string(key) + "\"");
  return std::string(m->as_string());
}

std::expected<std::uint64_t, std::string> u64_member(const json::value& v, std::string_view key) {
  const auto* m = member(v, key);
  if (!m) return unexpected("missing \"" + std::string(key) + "\"");
  auto n = read_u64(*m);
  // The key is prefixed to the message, for example "\"version\": not an unsigned 64-bit value".
  if (!n) return unexpected(fmt::format("\"{}\": {}", key, n.error()));
  return n;
}

std::expected<ObjectId, std::string> id_member(const json::value& v, std::string_view key) {
  auto t = text(v, key);
  if (!t) return unexpected(t.error());
  auto id = ObjectId::parse(*t);
  if (!id) return unexpected(fmt::format("\"{}\": {}", key, message(id.error())));
  return *id;
}

std::expected<Digest32, std::string> digest_member(const json::value& v, std::string_view key) {
  auto t = text(v, key);
  if (!t) return unexpected(t.error());
  auto d = digest_from_base58(*t);
  if (!d) return unexpected(fmt::format("\"{}\" is not a digest: {}", key, d.error()));
  return *d;
}

std::expected<ObjectRef, std::string> read_ref(const json::value& v, std::string_view id_key) {
  auto id = id_member(v, id_key);
  if (!id) return unexpected(id.error());
  auto version = u64_member(v, "version");
  if (!version) return unexpected(version.error());
  auto digest = digest_member(v, "digest");
  if (!digest) return unexpected(digest.error());
  return ObjectRef{*id, *version, *digest};
}

std::expected<Owner, std::string> read_owner(const json::value& v) {
  // "Immutable" arrives as a bare string, and every other owner is an object with a single key.
  // Address and Object owners keep 0 as the version, and their address is not read. Shared keeps
  // initial_shared_version, and ConsensusAddressOwner keeps start_version.
  if (v.is_string() && v.as_string() == "Immutable") return Owner{Owner::Kind::Immutable, 0};
  const auto* o = v.if_object();
  // An object with zero keys or with more than one key is refused, because its kind would be
  // ambiguous.
  if (!o || o->size() != 1) return unexpected("unknown owner");
  const auto& [key, inner] = *o->begin();
  if (key == "AddressOwner") return Owner{Owner::Kind::Address, 0};
  if (key == "ObjectOwner") return Owner{Owner::Kind::Object, 0};
  if (key == "Shared") {
    auto isv = u64_member(inner, "initial_shared_version");
    if (!isv) return unexpected(isv.error());
    return Owner{Owner::Kind::Shared, *isv};
  }
  if (key == "ConsensusAddressOwner") {
    auto start = u64_member(inner, "start_version");
    if (!start) return unexpected(start.error());
    return Owner{Owner::Kind::ConsensusAddress, *start};
  }
  return unexpected("unknown owner \"" + std::string(key) + "\"");
}

std::expected<MoveType, std::string> read_type_at(const json::value& v, int depth,
                                                  Budget& budget) {
  using K = MoveType::Kind;
  // The depth is checked first, so an over-deep nest fails before its inner value is looked at.
  if (depth > kMaxTypeDepth) return unexpected("type nested too deeply");
  if (const auto* s = v.if_string()) {
    // The primitive names must match exactly, including case: "u8" or "bool" are unknown types.
    static constexpr std::pair<std::string_view, K> prims[] = {
        {"Bool", K::Bool}, {"U8", K::U8},           {"U16", K::U16},
        {"U32", K::U32},   {"U64", K::U64},         {"U128", K::U128},
        {"U256", K::U256}, {"Address", K::Address}, {"Signer", K::Signer}};
    for (const auto& [name, kind] : prims) {
      if (*s == name) return MoveType{kind, {}, {}, {}, {}, 0};
    }
    return unexpected("unknown type \"" + std::string(*s) + "\"");
  }
  const auto* o = v.if_object();
  if (!o || o->size() != 1) return unexpected("unknown type form");
  const auto& [key, inner] = *o->begin();
  MoveType t;
  if (key == "Vector" || key == "Reference" || key == "MutableReference") {
    // Vector, Reference and MutableReference each carry exactly one element type, stored as the
    // single entry of `inner`.
    t.kind = key == "Vector" ? K::Vector : key == "Reference" ? K::Reference : K::MutableReference;
    auto elem = read_type_at(inner, depth + 1, budget);
    if (!elem) return elem;
    // make_room is charged before push_back, so growth is refused before the vector is enlarged.
    if (!budget.make_room(t.inner)) return unexpected(budget.exceeded());
    t.inner.push_back(std::move(*elem));
    return t;
  }
  if (key == "TypeParameter") {
    t.kind = K::TypeParameter;
    const auto i = inner.if_int64();
    // The index must be a JSON integer in 0..65535. For example, -1, 70000 or 1.5 are refused.
    if (!i || *i < 0 || *i > 0xffff) return unexpected("bad type parameter index");
    t.index = static_cast<std::uint16_t>(*i);
    return t;
  }
  if (key != "Struct") return unexpected("unknown type \"" + std::string(key) + "\"");
  t.kind = K::Struct;
  // All three members are read before any is checked, and their errors are reported in the order
  // address, module, name.
  auto addr = id_member(inner, "address");
  auto module = text(inner, "module");
  auto name = text(inner, "name");
  if (!addr) return unexpected(addr.error());
  if (!module) return unexpected(module.error());
  if (!name) return unexpected(name.error());
  t.address = *addr;
  t.module = std::move(*module);
  t.name = std::move(*name);
  if (!budget.charge_text(t.module) || !budget.charge_text(t.name)) {
    return unexpected(budget.exceeded());
  }
  // "typeArguments" is optional, and when absent the struct has no arguments. When present it must
  // be an array, and each argument is read one level deeper.
  if (const auto* args = member(inner, "typeArguments")) {
    if (!args->is_array()) return unexpected("\"typeArguments\" is not an array");
    for (const auto& a : args->as_array()) {
      auto at = read_type_at(a, depth + 1, budget);
      if (!at) return at;
      if (!budget.make_room(t.inner)) return unexpected(budget.exceeded());
      t.inner.push_back(std::move(*at));
    }
  }
  return t;
}

}  // namespace

std::expected<std::uint64_t, std::string> read_u64(const json::value& v) {
  if (const auto* u = v.if_uint64()) return *u;
  // A negative int64 is refused, falling through to the final error.
  if (const auto* i = v.if_int64(); i && *i >= 0) return static_cast<std::uint64_t>(*i);
  if (const auto* s = v.if_string()) {
    std::uint64_t n = 0;
    const auto* end = s->data() + s->size();
    const auto [ptr, ec] = std::from_chars(s->data(), end, n);
    // The whole string must be decimal digits. For example, "42" gives 42, while "" fails.
    // "18446744073709551616" overflows, so `ec` is set and the value is refused.
    if (!s->empty() && ec == std::errc{} && ptr == end && (*s)[0] != '+') return n;
  }
  return unexpected(std::string("not an unsigned 64-bit value"));
}

std::expected<MoveType, std::string> read_move_type(const json::value& v) {
  // Each call gets a fresh Budget, so separate type reads do not share limits.
  Budget budget;
  return read_type_at(v, 0, budget);
}

std::expected<MoveFunction, std::string> read_move_function(const json::value& result) {
  const auto* params = member(result, "parameters");
  if (!params || !params->is_array()) return unexpected(std::string("missing \"parameters\""));
  Budget budget;
  // The whole result is charged once up front, and each parameter read then charges the same
  // budget again for its strings and vectors.
  if (!budget.charge_value(result)) return unexpected(budget.exceeded());
  MoveFunction f;
  for (const auto& p : params->as_array()) {
    auto t = read_type_at(p, 0, budget);
    // The message names the zero-based index of the failing parameter, which equals the count
    // already pushed. For example, "parameter 2: unknown type \"u8\"".
    if (!t)
      return unexpected("parameter " + std::to_string(f.parameters.size()) + ": " + t.error());
    if (!budget.make_room(f.parameters)) return unexpected(budget.exceeded());
    f.parameters.push_back(std::move(*t));
  }
  return f;
}

std::expected<std::vector<ObjectRead>, std::string> read_objects(const json::value& result) {
  const auto* arr = result.if_array();
  if (!arr) return unexpected(std::string("not an array of objects"));
  Budget budget;
  if (!budget.charge_value(result)) return unexpected(budget.exceeded());
  std::vector<ObjectRead> out;
  for (const auto& e : *arr) {
    if (!budget.make_room(out)) return unexpected(budget.exceeded());
    ObjectRead r;
    // An entry with "error" becomes an ObjectRead holding only the error code, or "unknown" when
    // "code" is missing or not text. So `out` has one entry per element of the answer, in the same
    // order.
    if (const auto* err = member(e, "error")) {
      auto code = text(*err, "code");
      r.error = code ? *code : std::string("unknown");
      if (!budget.charge_text(*r.error)) return unexpected(budget.exceeded());
      out.push_back(std::move(r));
      continue;
    }
    const auto* data = member(e, "data");
    // An entry with neither "error" nor "data" fails the whole read rather than being skipped.
    if (!data) return unexpected(std::string("object without \"data\" or \"error\""));
    auto ref = read_ref(*data, "objectId");
    if (!ref) return unexpected(ref.error());
    const auto* owner = member(*data, "owner");
    if (!owner) return unexpected(std::string("object without \"owner\""));
    auto o = read_owner(*owner);
    if (!o) return unexpected(o.error());
    r.ref = *ref;
    r.owner = *o;
    out.push_back(std::move(r));
  }
  return out;
}

std::expected<CoinPage, std::string> read_coin_page(const json::value& result) {
  const auto* data = member(result, "data");
  if (!data || !data->is_array()) return unexpected(std::string("missing coin \"data\""));
  Budget budget;
  if (!budget.charge_value(result)) return unexpected(budget.exceeded());
  CoinPage page;
  for (const auto& c : data->as_array()) {
    if (!budget.make_room(page.data)) return unexpected(budget.exceeded());
    auto ref = read_ref(c, "coinObjectId");
    if (!ref) return unexpected(ref.error());
    auto balance = u64_member(c, "balance");
    if (!balance) return unexpected(balance.error());
    page.data.push_back({*ref, *balance});
  }
  // "hasNextPage" and "nextCursor" are optional. When either is absent or of another type (for
  // example, a null cursor), the CoinPage default is kept.
  if (const auto* next = member(result, "hasNextPage"); next && next->is_bool()) {
    page.has_next_page = next->as_bool();
  }
  if (const auto* cursor = member(result, "nextCursor"); cursor && cursor->is_string()) {
    page.next_cursor = std::string(cursor->as_string());
  }
  return page;
}

std::expected<ExecutionResponse, std::string> read_execution(const json::value& result) {
  auto digest = digest_member(result, "digest");
  if (!digest) return unexpected(digest.error());
  ExecutionResponse r;
  r.digest = *digest;
  // When "effects" is missing or null, the status and error keep their defaults. When it is
  // present it must hold status.status as text, and status.error is read only if it is text.
  if (const auto* effects = member(result, "effects"); effects && !effects->is_null()) {
    const auto* status = member(*effects, "status");
    auto s = status ? text(*status, "status") : unexpected(std::string("no status"));
    if (!s) return unexpected("effects: " + s.error());
    r.status = std::move(*s);
    if (auto e = text(*status, "error")) r.error = std::move(*e);
  }
  return r;
}

json::array execute_params(const Bytes& tx_bytes, const std::vector<Bytes>& signatures) {
  json::array sigs;
  for (const auto& s : signatures) sigs.emplace_back(to_base64(s));
  json::object options;
  for (const char* k : {"showInput", "showRawInput", "showEffects", "showEvents",
                        "showObjectChanges", "showBalanceChanges", "showRawEffects"}) {
    options[k] = true;
  }
  // The params are positional: the Base64 transaction bytes, the array of Base64 signatures, the
  // show options with all seven flags true, and the request type.
  return json::array{json::value(to_base64(tx_bytes)), std::move(sigs), std::move(options),
                     "WaitForEffectsCert"};
}

}  // namespace tolvik::sui::json_rpc
