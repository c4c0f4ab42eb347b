// Enumerations and unions: the shapes a variant type takes in JSON, read by the
// same cursors as records (see cursor.hpp and read.hpp).
//
//   read_unit_variant  a variant without data, named by its wire name: a JSON
//                      string, or an object with exactly one key whose value is null.
//   read_tagged        an externally tagged enumeration: a JSON string names a
//                      variant without data; an object with exactly one key names
//                      any variant and its value is that variant's content.
//   read_untagged      a union without tag: alternatives tried in order on the
//                      same value; the first that reads wins.
//
// Messages (the names come from the caller's tables):
//   unknown name          "unknown variant `x`, expected one of `a`, `b`, `c`"
//   object of 0 or 2+ keys "invalid value: map, expected map with a single key"
//   other JSON kinds      "invalid type: integer `5`, expected string or map"
//   string naming a data variant
//                         "invalid type: unit variant, expected newtype variant"
//                         (tuple variant, struct variant)
//   unit variant content not null
//                         "invalid type: integer `1`, expected unit variant"
//   union, nothing fits   "data did not match any variant of untagged enum X"
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/json/cursor.hpp"
#include "platform/json/read.hpp"
#include "platform/json/value_cursor.hpp"

namespace tolvik::json {

enum class Shape : std::uint8_t { Unit, Newtype, Tuple, Struct };

struct VariantName {
  std::string_view name;
  Shape shape = Shape::Unit;
};

inline constexpr std::string_view kSingleKeyMap = "map with a single key";
inline constexpr std::string_view kStringOrMap = "string or map";

namespace detail {

[[nodiscard]] std::string shape_text(Shape shape);
[[nodiscard]] std::size_t find_name(std::span<const VariantName> names, std::string_view name);
[[nodiscard]] std::string unknown(std::span<const VariantName> names, std::string_view name);

}  // namespace detail

// "data did not match any variant of untagged enum <name>"
[[nodiscard]] std::string untagged_no_match(std::string_view name);

// Reads an externally tagged enumeration. `variants` lists every variant in index
// order. On a variant with data, `on_content(index, content)` reads its content
// from the cursor `content` (which it must consume) and returns a Result. Returns
// the index of the variant read.
template <class In, class F>
[[nodiscard]] std::expected<std::size_t, Error> read_tagged(In in,
                                                            std::span<const VariantName> variants,
                                                            F&& on_content) {
  auto k = in.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k == Kind::String) {
    std::string name;
    if (auto r = in.take_string(name); !r) return std::unexpected(std::move(r.error()));
    const std::size_t i = detail::find_name(variants, name);
    if (i == variants.size()) return std::unexpected(in.error(detail::unknown(variants, name)));
    if (variants[i].shape != Shape::Unit) {
      return std::unexpected(
          in.error(Error::invalid_type("unit variant", detail::shape_text(variants[i].shape))));
    }
    return i;
  }
  if (*k != Kind::Object) return std::unexpected(in.invalid_type(kStringOrMap));
  if constexpr (std::is_same_v<In, ValueCursor>) {
    if (in.value().get_object().size() != 1) {
      return std::unexpected(in.error(Error::invalid_value("map", kSingleKeyMap)));
    }
  }
  std::size_t members = 0, index = 0;
  auto r = in.object([&](std::string_view key, auto content) -> Result {
    if (members++ != 0)
      return std::unexpected(content.error(Error::invalid_value("map", kSingleKeyMap)));
    index = detail::find_name(variants, key);
    if (index == variants.size())
      return std::unexpected(content.error(detail::unknown(variants, key)));
    if (variants[index].shape == Shape::Unit) {
      auto c = content.peek();
      if (!c) return std::unexpected(std::move(c.error()));
      if (*c != Kind::Null) return std::unexpected(content.invalid_type("unit variant"));
      return content.take_null();
    }
    return on_content(index, content);
  });
  if (!r) return std::unexpected(std::move(r.error()));
  if (members == 0) return std::unexpected(in.error(Error::invalid_value("map", kSingleKeyMap)));
  return index;
}

// Reads a variant without data by its wire name (every entry of `names` is a
// Unit variant); gives its index in `names`.
template <class In>
[[nodiscard]] std::expected<std::size_t, Error> read_unit_variant(
    In in, std::span<const VariantName> names) {
  return read_tagged(in, names, [](std::size_t, auto) -> Result { return {}; });
}

// Tries each alternative, `alternative(ValueCursor) -> Result`, in order on the
// same value. An alternative must leave its target untouched unless it succeeds.
// When none reads, the error is `no_match`; the alternatives' errors are dropped.
template <class In, class... Fs>
[[nodiscard]] Result read_untagged(In in, std::string_view no_match, Fs&&... alternatives) {
  return in.as_value([&](ValueCursor v) -> Result {
    if ((alternatives(v).has_value() || ...)) return {};
    return std::unexpected(v.error(std::string(no_match)));
  });
}

// One alternative for `read_untagged`: reads a U and, when it reads, hands it to `store`.
template <class U, class Store>
[[nodiscard]] auto alternative(Store store) {
  return [store](ValueCursor v) -> Result {
    U value{};
    if (auto r = read(v, value); !r) return r;
    store(std::move(value));
    return {};
  };
}

}  // namespace tolvik::json
