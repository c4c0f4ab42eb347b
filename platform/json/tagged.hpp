// Readers for enumerations and unions, on top of the cursor protocol
// (cursor.hpp) and read.hpp.
//
//   read_tagged     an enumeration in its externally tagged form: a string that
//                   names a variant, or an object with exactly one member whose key
//                   names the variant and whose value is the variant's content;
//                   any other kind is "invalid type: <found>, expected string or map".
//   read_unit       the content of a variant without data: null only.
//   read_untagged   a union without tag: alternatives tried in order on the same
//                   value, the first that reads wins; when none does, the union's
//                   own message and nothing of the alternatives' errors.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/json/read.hpp"

namespace tolvik::json {

inline constexpr std::string_view kSingleKeyMap = "map with a single key";

// The content of a variant without data: JSON null; anything else is
// "invalid type: <found>, expected unit variant".
template <class In>
[[nodiscard]] Result read_unit(In in) {
  auto k = in.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != Kind::Null) return std::unexpected(in.invalid_type("unit variant"));
  return in.take_null();
}

// Reads an externally tagged enumeration whose variant names are `names`, in
// declaration order (an unknown name is the unknown-variant error listing them all).
//   on_name(i)              -> Result  the string form named variant i
//   on_content(i, Cursor c) -> Result  the object form; must consume c
template <class In, class OnName, class OnContent>
[[nodiscard]] Result read_tagged(In in, std::span<const std::string_view> names, OnName&& on_name,
                                 OnContent&& on_content) {
  const auto find = [&](std::string_view name) -> std::size_t {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return names.size();
  };
  auto k = in.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k == Kind::String) {
    std::string name;
    if (auto r = in.take_string(name); !r) return r;
    const std::size_t i = find(name);
    if (i == names.size()) return std::unexpected(in.error(Error::unknown_variant(name, names)));
    return on_name(i);
  }
  if (*k == Kind::Object) {
    // A parsed object knows its size: report two members before reading either.
    if constexpr (requires { in.value().get_object().size(); }) {
      if (in.value().get_object().size() != 1) {
        return std::unexpected(in.error(Error::invalid_value(unexpected::map(), kSingleKeyMap)));
      }
    }
    std::size_t members = 0;
    auto r = in.object([&](std::string_view key, auto content) -> Result {
      if (members++ != 0) {
        return std::unexpected(
            content.error(Error::invalid_value(unexpected::map(), kSingleKeyMap)));
      }
      const std::size_t i = find(key);
      if (i == names.size()) {
        return std::unexpected(content.error(Error::unknown_variant(key, names)));
      }
      return on_content(i, content);
    });
    if (!r) return r;
    if (members == 0) {
      return std::unexpected(in.error(Error::invalid_value(unexpected::map(), kSingleKeyMap)));
    }
    return {};
  }
  return std::unexpected(in.invalid_type("string or map"));
}

// Reads a union without tag. Each `tries` is a callable (ValueCursor) -> Result
// that reads one alternative and stores it only when it reads; they run in order
// on the same value until one succeeds. Text input is parsed to a value first,
// and the no-match error carries the value's position.
template <class In, class... Tries>
[[nodiscard]] Result read_untagged(In in, std::string_view no_match, Tries&&... tries) {
  return in.as_value([&](ValueCursor v) -> Result {
    if ((... || tries(v).has_value())) return {};
    return std::unexpected(v.error(std::string(no_match)));
  });
}

// One alternative of read_untagged: reads a U from the value and, when it
// reads, hands it to `store`.
template <class U, class Store>
[[nodiscard]] auto alternative(Store&& store) {
  return [store = std::forward<Store>(store)](ValueCursor v) -> Result {
    U value{};
    if (auto r = json::read(v, value); !r) return r;
    store(std::move(value));
    return {};
  };
}

}  // namespace tolvik::json
