/*
 * Checks JSON call-argument values and writes them as BCS according to a Move parameter type.
 * check runs once, when a SuiJsonValue is made. It refuses any JSON kind but texts, booleans,
 * non-negative integers and arrays, and it refuses arrays whose elements differ in depth or
 * innermost kind. encode recurses over the parameter type: it turns type parameters into types
 * through type_args and from_tag, writes numbers through decimal_le, and stops with a message text
 * at the first mismatch. pure_bcs returns the bytes written. is_pure_parameter accepts the same
 * types encode can write.
 */
#include "platform/sui/call_arg.hpp"

#include <array>

#include "platform/sui/bcs.hpp"

namespace tolvik::sui {
namespace {

namespace json = boost::json;
using K = MoveType::Kind;

enum class JsonKind { String, Bool, Number, Array, Other };

JsonKind kind_of(const json::value& v) {
  if (v.is_string()) return JsonKind::String;
  if (v.is_bool()) return JsonKind::Bool;
  // A negative int64 or a double falls to Other and is refused.
  if (v.is_uint64() || (v.is_int64() && v.as_int64() >= 0)) return JsonKind::Number;
  if (v.is_array()) return JsonKind::Array;
  return JsonKind::Other;
}

// Depth of array nesting and the kind of the innermost values; an empty array
// has no innermost kind yet (Other) and fits any array of the same depth.
std::pair<int, JsonKind> shape(const json::value& v) {
  if (!v.is_array()) return {0, kind_of(v)};
  // Only the first element is followed. For example, [[1],[2]] gives {2, Number} and [] gives {1,
  // Other}.
  if (v.as_array().empty()) return {1, JsonKind::Other};
  const auto inner = shape(v.as_array().front());
  return {inner.first + 1, inner.second};
}

std::optional<std::string> check(const json::value& v, int depth) {
  if (depth > 32) return "array nested too deeply";
  switch (kind_of(v)) {
    case JsonKind::Other:
      return "only texts, booleans, unsigned integers and arrays are allowed";
    case JsonKind::Array: {
      const auto& a = v.as_array();
      // A depth of -1 means no element has been seen yet.
      std::pair<int, JsonKind> common{-1, JsonKind::Other};
      for (const auto& e : a) {
        if (auto bad = check(e, depth + 1)) return bad;
        const auto s = shape(e);
        if (common.first < 0) common = s;
        // An Other kind on either side matches anything. For example, in [[], [1]] the first
        // element sets {1, Other}, and the second fills in Number. In [1, "a"] the kinds differ,
        // and in [[1], [[]]] the depths differ.
        if (s.first != common.first || (s.second != common.second && s.second != JsonKind::Other &&
                                        common.second != JsonKind::Other)) {
          return "array elements must all be of one kind";
        }
        // Once a real kind is known, later elements must match it.
        if (common.second == JsonKind::Other) common.second = s.second;
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

bool is_struct(const MoveType& t, std::string_view addr, std::string_view module,
               std::string_view name) {
  return t.kind == K::Struct && t.address.to_short_string() == addr && t.module == module &&
         t.name == name;
}

// A type tag as the parameter type it stands for.
MoveType from_tag(const TypeTag& tag) {
  using T = TypeTag::Kind;
  MoveType t;
  switch (tag.kind) {
    case T::Bool:
      t.kind = K::Bool;
      break;
    case T::U8:
      t.kind = K::U8;
      break;
    case T::U16:
      t.kind = K::U16;
      break;
    case T::U32:
      t.kind = K::U32;
      break;
    case T::U64:
      t.kind = K::U64;
      break;
    case T::U128:
      t.kind = K::U128;
      break;
    case T::U256:
      t.kind = K::U256;
      break;
    case T::Address:
      t.kind = K::Address;
      break;
    case T::Signer:
      t.kind = K::Signer;
      break;
    case T::Vector:
      t.kind = K::Vector;
      break;
    case T::Struct:
      t.kind = K::Struct;
      t.address = tag.address;
      t.module = tag.module;
      t.name = tag.name;
      break;
  }
  for (const auto& p : tag.params) t.inner.push_back(from_tag(p));
  return t;
}

// Decimal digits to `width` little-endian bytes; nullopt when not digits or too large.
std::optional<Bytes> decimal_le(std::string_view digits, std::size_t width) {
  // Caps the loop at 80 characters before the width is tried; leading zeros count toward the cap.
  if (digits.empty() || digits.size() > 80) return std::nullopt;
  Bytes out(width, 0);
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    unsigned carry = static_cast<unsigned>(c - '0');
    for (auto& b : out) {
      // Multiplies the bytes so far by ten and adds the digit, carrying from byte to byte. For
      // example, "300" at width 1 leaves a carry of 1 and fails. At width 2 it gives 0x2C 0x01.
      carry += static_cast<unsigned>(b) * 10;
      b = static_cast<std::uint8_t>(carry & 0xff);
      carry >>= 8;
    }
    if (carry) return std::nullopt;
  }
  return out;
}

std::size_t width_of(K k) {
  switch (k) {
    case K::U8:
      return 1;
    case K::U16:
      return 2;
    case K::U32:
      return 4;
    case K::U64:
      return 8;
    case K::U128:
      return 16;
    default:
      // Only U256 reaches this case, since encode calls this function for integer kinds only.
      return 32;
  }
}

std::optional<std::string> encode(bcs::Writer& w, const MoveType& t, const json::value& v,
                                  std::span<const TypeTag> type_args, int depth);

std::optional<std::string> encode_number(bcs::Writer& w, K kind, const json::value& v) {
  std::string digits;
  if (const auto* s = v.if_string()) {
    // A text is taken as digits as it stands, so values wider than 64 bits can be given as decimal
    // text.
    digits = std::string(*s);
  } else if (const auto* u = v.if_uint64()) {
    digits = std::to_string(*u);
  } else if (const auto* i = v.if_int64(); i && *i >= 0) {
    digits = std::to_string(*i);
  } else {
    return "expected an unsigned integer";
  }
  const auto bytes = decimal_le(digits, width_of(kind));
  if (!bytes) return "\"" + digits + "\" is not a decimal number within the parameter's width";
  w.fixed(*bytes);
  return std::nullopt;
}

std::optional<std::string> encode(bcs::Writer& w, const MoveType& t, const json::value& v,
                                  std::span<const TypeTag> type_args, int depth) {
  if (depth > 32) return "type nested too deeply";
  switch (t.kind) {
    case K::Bool:
      if (!v.is_bool()) return "expected a boolean";
      w.boolean(v.as_bool());
      return std::nullopt;
    case K::U8:
    case K::U16:
    case K::U32:
    case K::U64:
    case K::U128:
    case K::U256:
      return encode_number(w, t.kind, v);
    case K::Address: {
      const auto* s = v.if_string();
      // A value that is not a string becomes an Empty error, so a single test covers both
      // failures.
      const auto id = s ? ObjectId::parse(*s) : std::unexpected(ObjectIdError::Empty);
      if (!id) return "expected an address";
      w.fixed(id->bytes);
      return std::nullopt;
    }
    case K::Vector: {
      const auto& elem = t.inner.at(0);
      // A vector<u8> given as a text is written as a ULEB128 length followed by the text's bytes.
      if (elem.kind == K::U8 && v.is_string()) {
        w.str(v.as_string());
        return std::nullopt;
      }
      if (!v.is_array()) return "expected an array";
      // The element count goes first, then each element, checked against the element type.
      w.uleb128(v.as_array().size());
      for (const auto& e : v.as_array()) {
        if (auto bad = encode(w, elem, e, type_args, depth + 1)) return bad;
      }
      return std::nullopt;
    }
    case K::TypeParameter:
      if (t.index >= type_args.size()) return "type parameter without a type argument";
      // The type argument counts one level deeper, so a chain of type parameters also meets the
      // depth limit.
      return encode(w, from_tag(type_args[t.index]), v, type_args, depth + 1);
    case K::Struct:
      // Both string types are written as a length followed by bytes. Their content is not checked
      // here.
      if (is_struct(t, "0x1", "string", "String") || is_struct(t, "0x1", "ascii", "String")) {
        if (!v.is_string()) return "expected a text";
        w.str(v.as_string());
        return std::nullopt;
      }
      if (is_struct(t, "0x2", "object", "ID"))
        return encode(w, MoveType{K::Address, {}, {}, {}, {}, 0}, v, type_args, depth + 1);
      if (is_struct(t, "0x1", "option", "Option") && t.inner.size() == 1) {
        if (!v.is_array() || v.as_array().size() > 1)
          return "expected an array of at most one value";
        // Option is written as a tag of 0 or 1, then the value if one is present. For example, []
        // gives 0x00, and [5] for Option<u8> gives 0x01 0x05.
        w.u8(v.as_array().empty() ? 0 : 1);
        if (!v.as_array().empty())
          return encode(w, t.inner[0], v.as_array()[0], type_args, depth + 1);
        return std::nullopt;
      }
      return "not a pure type";
    default:
      return "not a pure type";
  }
}

}  // namespace

std::expected<SuiJsonValue, Error> SuiJsonValue::make(json::value v) {
  if (auto bad = check(v, 0)) return std::unexpected(Error("invalid call argument value: " + *bad));
  return SuiJsonValue(std::move(v));
}

bool is_pure_parameter(const MoveType& t, std::span<const TypeTag> type_args) {
  switch (t.kind) {
    case K::Bool:
    case K::U8:
    case K::U16:
    case K::U32:
    case K::U64:
    case K::U128:
    case K::U256:
    case K::Address:
      return true;
    case K::Vector:
      return is_pure_parameter(t.inner.at(0), type_args);
    case K::TypeParameter:
      // The index is checked before type_args is read.
      return t.index < type_args.size() &&
             is_pure_parameter(from_tag(type_args[t.index]), type_args);
    case K::Struct:
      return is_struct(t, "0x1", "string", "String") || is_struct(t, "0x1", "ascii", "String") ||
             is_struct(t, "0x2", "object", "ID") ||
             (is_struct(t, "0x1", "option", "Option") && t.inner.size() == 1 &&
              is_pure_parameter(t.inner[0], type_args));
    default:
      return false;
  }
}

bool is_tx_context(const MoveType& t) {
  // inner.at(0) throws if a reference carries no inner type.
  return (t.kind == K::Reference || t.kind == K::MutableReference) &&
         is_struct(t.inner.at(0), "0x2", "tx_context", "TxContext");
}

std::expected<Bytes, std::string> pure_bcs(const MoveType& t, const json::value& value,
                                           std::span<const TypeTag> type_args) {
  bcs::Writer w;
  // The first error text is returned, and the partly written bytes are discarded with w.
  if (auto bad = encode(w, t, value, type_args, 0)) return std::unexpected(*bad);
  return std::move(w).take();
}

}  // namespace tolvik::sui
