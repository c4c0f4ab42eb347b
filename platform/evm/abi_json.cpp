/*
 * Reads a contract ABI from JSON text into a ContractAbi. read_abi parses the whole text with a
 * nesting limit, requires a top-level array and passes each element to read_item, which picks an
 * entry kind from its "type" member and lets read_entry fill that kind. read_entry reads only the
 * members its Entry type declares, through read_params, read_param, read_mutability and the small
 * member readers. Every reader returns a Result and stops at the first error, carrying a path such
 * as "[3].inputs[0].type" that grows as the readers descend. Tuple parameters recurse through
 * read_params for their components.
 */
#include <fmt/format.h>

#include <boost/json.hpp>
#include <new>

#include "platform/core/debug.hpp"
#include "platform/evm/abi.hpp"

namespace tolvik::evm::abi {

namespace {

namespace json = boost::json;

template <class T>
using Result = std::expected<T, ReadError>;

// The message names the location last: fail("[0].inputs[1]", "missing field \"type\"") gives
// `missing field "type" at [0].inputs[1]`.
std::unexpected<ReadError> fail(std::string_view path, std::string_view what) {
  return std::unexpected(ReadError{fmt::format("{} at {}", what, path)});
}

// All three numeric storage kinds read as "a number"; the final return covers a kind value outside
// the switch.
const char* kind_of(const json::value& v) noexcept {
  switch (v.kind()) {
    case json::kind::null:
      return "null";
    case json::kind::bool_:
      return "a boolean";
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_:
      return "a number";
    case json::kind::string:
      return "a string";
    case json::kind::array:
      return "an array";
    case json::kind::object:
      return "an object";
  }
  return "a value";
}

std::unexpected<ReadError> wrong_kind(std::string_view path, std::string_view expected,
                                      const json::value& found) {
  return fail(path, fmt::format("expected {}, found {}", expected, kind_of(found)));
}

// For example "[2]" and "inputs" give "[2].inputs".
std::string member_path(std::string_view path, std::string_view key) {
  return fmt::format("{}.{}", path, key);
}

// An optional member; a JSON null counts as absent.
const json::value* member(const json::object& o, std::string_view key) noexcept {
  const json::value* v = o.if_contains(key);
  return v && !v->is_null() ? v : nullptr;
}

// Absent or null gives an empty optional; a present value of another kind is an error at the
// member's own path, not the object's.
Result<std::optional<std::string>> optional_text(const json::object& o, std::string_view key,
                                                 std::string_view path) {
  const json::value* v = member(o, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) return wrong_kind(member_path(path, key), "a string", *v);
  return std::string(v->get_string());
}

// A missing key fails at the object's path naming the key, while a wrong kind fails at the
// member's path through optional_text.
Result<std::string> required_text(const json::object& o, std::string_view key,
                                  std::string_view path) {
  auto text = optional_text(o, key, path);
  if (!text) return std::unexpected(text.error());
  if (!*text) return fail(path, fmt::format("missing field \"{}\"", key));
  return std::move(**text);
}

// Absent or null reads as false.
Result<bool> flag(const json::object& o, std::string_view key, std::string_view path) {
  const json::value* v = member(o, key);
  if (!v) return false;
  if (!v->is_bool()) return wrong_kind(member_path(path, key), "a boolean", *v);
  return v->get_bool();
}

// Declared ahead because read_params and read_param call each other for tuple components.
Result<Param> read_param(const json::value& v, const std::string& path);

// Absent or null gives an empty list, so an entry without "inputs" or "outputs" has none; each
// element's path carries its index, as in "[0].inputs[2]".
Result<std::vector<Param>> read_params(const json::object& o, std::string_view key,
                                       std::string_view path) {
  std::vector<Param> out;
  const std::string here = member_path(path, key);
  const json::value* v = member(o, key);
  if (!v) return out;
  if (!v->is_array()) return wrong_kind(here, "an array", *v);
  const json::array& items = v->get_array();
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto p = read_param(items[i], fmt::format("{}[{}]", here, i));
    if (!p) return std::unexpected(p.error());
    out.push_back(std::move(*p));
  }
  return out;
}

Result<Param> read_param(const json::value& v, const std::string& path) {
  if (!v.is_object()) return wrong_kind(path, "a parameter object", v);
  const json::object& o = v.get_object();
  Param p;
  auto name = optional_text(o, "name", path);
  if (!name) return std::unexpected(name.error());
  // A missing or null name becomes the empty string.
  p.name = name->value_or("");
  auto type_text = required_text(o, "type", path);
  if (!type_text) return std::unexpected(type_text.error());
  auto type = parse_type(*type_text);
  if (!type) {
    return fail(member_path(path, "type"),
                fmt::format("invalid type text {}", debug::quoted(*type_text)));
  }
  p.type = std::move(*type);
  // Only a Tuple base reads components, and "tuple[]" is one too, since parse_type keeps the base
  // and records the brackets as array dimensions; for any other type "components" is never read.
  if (p.type.base == ParamType::Base::Tuple) {
    // Checked here because read_params would take an absent member as an empty list; an explicit
    // empty array is still accepted.
    if (!member(o, "components")) return fail(path, "missing field \"components\" of a tuple");
    auto components = read_params(o, "components", path);
    if (!components) return std::unexpected(components.error());
    p.components = std::move(*components);
  }
  auto internal = optional_text(o, "internalType", path);
  if (!internal) return std::unexpected(internal.error());
  p.internal_type = std::move(*internal);
  auto indexed = flag(o, "indexed", path);
  if (!indexed) return std::unexpected(indexed.error());
  p.indexed = *indexed;
  return p;
}

// "stateMutability" when present; else the legacy flags: payable, then constant.
Result<StateMutability> read_mutability(const json::object& o, std::string_view path,
                                        StateMutability absent) {
  auto text = optional_text(o, "stateMutability", path);
  if (!text) return std::unexpected(text.error());
  if (*text) {
    const std::string& s = **text;
    if (s == "pure") return StateMutability::Pure;
    if (s == "view") return StateMutability::View;
    if (s == "nonpayable") return StateMutability::NonPayable;
    if (s == "payable") return StateMutability::Payable;
    return fail(member_path(path, "stateMutability"),
                fmt::format("unknown state mutability {}", debug::quoted(s)));
  }
  auto payable = flag(o, "payable", path);
  if (!payable) return std::unexpected(payable.error());
  auto constant = flag(o, "constant", path);
  if (!constant) return std::unexpected(constant.error());
  // Payable is tested first, so an entry with both legacy flags true reads as Payable.
  if (*payable) return StateMutability::Payable;
  if (*constant) return StateMutability::View;
  return absent;
}

// Reads the members every entry kind shares; `Entry` picks the ones it has.
template <class Entry>
Result<Item> read_entry(const json::object& o, const std::string& path) {
  Entry e;
  if constexpr (requires { e.name; }) {
    auto name = required_text(o, "name", path);
    if (!name) return std::unexpected(name.error());
    e.name = std::move(*name);
  }
  if constexpr (requires { e.inputs; }) {
    auto inputs = read_params(o, "inputs", path);
    if (!inputs) return std::unexpected(inputs.error());
    e.inputs = std::move(*inputs);
  }
  if constexpr (requires { e.outputs; }) {
    auto outputs = read_params(o, "outputs", path);
    if (!outputs) return std::unexpected(outputs.error());
    e.outputs = std::move(*outputs);
  }
  if constexpr (requires { e.state_mutability; }) {
    // The Entry's default-constructed mutability is the fallback when neither "stateMutability"
    // nor a legacy flag is set.
    auto m = read_mutability(o, path, e.state_mutability);
    if (!m) return std::unexpected(m.error());
    e.state_mutability = *m;
  }
  if constexpr (requires { e.anonymous; }) {
    auto anonymous = flag(o, "anonymous", path);
    if (!anonymous) return std::unexpected(anonymous.error());
    e.anonymous = *anonymous;
  }
  return Item(std::move(e));
}

// A missing or null "type" reads as "function"; an unknown one fails at "[i].type".
Result<Item> read_item(const json::value& v, const std::string& path) {
  if (!v.is_object()) return wrong_kind(path, "an entry object", v);
  const json::object& o = v.get_object();
  auto type = optional_text(o, "type", path);
  if (!type) return std::unexpected(type.error());
  const std::string kind = type->value_or("function");
  if (kind == "function") return read_entry<Function>(o, path);
  if (kind == "constructor") return read_entry<Constructor>(o, path);
  if (kind == "fallback") return read_entry<Fallback>(o, path);
  if (kind == "receive") return read_entry<Receive>(o, path);
  if (kind == "event") return read_entry<Event>(o, path);
  if (kind == "error") return read_entry<Error>(o, path);
  return fail(member_path(path, "type"), fmt::format("unknown entry type {}", debug::quoted(kind)));
}

std::string position(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return fmt::format("line {} column {}", line, column);
}

Result<json::value> parse_json(std::string_view text) {
  json::parse_options options;
  // Nesting deeper than 128 levels is reported as a syntax error rather than parsed.
  options.max_depth = 128;
  json::stream_parser parser({}, options);
  boost::system::error_code ec;
  // write_some stops after the first complete value, so `used` marks its end; finish then ends the
  // input, completing a value still open or reporting the text as incomplete.
  const std::size_t used = parser.write_some(text.data(), text.size(), ec);
  if (!ec && !parser.done()) parser.finish(ec);
  if (ec) {
    return std::unexpected(
        ReadError{fmt::format("JSON syntax error: {} at {}", ec.message(), position(text, used))});
  }
  const auto rest = text.find_first_not_of(" \t\r\n", used);
  if (rest != std::string_view::npos) {
    return std::unexpected(
        ReadError{fmt::format("trailing characters at {}", position(text, rest))});
  }
  return parser.release();
}

}  // namespace

// Allocation failures anywhere below arrive as exceptions and become a ReadError, keeping the
// function noexcept; the first failing entry ends the read.
std::expected<ContractAbi, ReadError> read_abi(std::string_view text) noexcept {
  try {
    auto value = parse_json(text);
    if (!value) return std::unexpected(value.error());
    if (!value->is_array()) {
      return std::unexpected(ReadError{
          fmt::format("expected a JSON array of ABI entries, found {}", kind_of(*value))});
    }
    ContractAbi abi;
    const json::array& entries = value->get_array();
    abi.items.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      auto item = read_item(entries[i], fmt::format("[{}]", i));
      if (!item) return std::unexpected(item.error());
      abi.items.push_back(std::move(*item));
    }
    return abi;
  } catch (const std::exception& e) {  // allocation failure
    return std::unexpected(ReadError{fmt::format("cannot read the ABI: {}", e.what())});
  }
}

}  // namespace tolvik::evm::abi
