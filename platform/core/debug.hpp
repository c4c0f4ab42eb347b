// Debug texts: the single-line form that log lines print for "{:?}".
//
//   record          Name { a: 1, b: "x" }
//   tuple variant   Name(1, 2)
//   unit variant    Name
//   text            "a\"b" with backslash escapes for quotes, backslashes and control characters
//   optional        Some(..) / None
//   list            [a, b]
//
// Every type writes its debug text once, from these helpers.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

namespace tolvik::debug {

// Appends `text` quoted, escaping '"', '\\' and every character `append_escaped`
// escapes. Other characters (well-formed UTF-8 included) pass through unchanged.
void append_quoted(std::string& out, std::string_view text);
[[nodiscard]] std::string quoted(std::string_view text);

// Which control characters `append_escaped` leaves as they are.
enum class Keep : std::uint8_t {
  None,
  LineFeedsAndTabs,  // for texts whose own layout uses them (the log's multi-line entries)
};

// Appends `text` with every control character escaped: \n, \r, \t, \0, and
// \u{hex} for the rest of U+0000-U+001F, U+007F, U+0080-U+009F (C1) and the
// bidirectional controls U+061C, U+200E, U+200F, U+202A-U+202E and
// U+2066-U+2069. A byte outside a well-formed UTF-8 sequence is escaped as
// \u{hex} of its own value (0x9b as \u{9b}, the C1 character it would be taken
// for). Quotes, backslashes and every other character pass through unchanged,
// so the result is well-formed UTF-8. Never throws except on allocation failure.
void append_escaped(std::string& out, std::string_view text, Keep keep = Keep::None);
// A text from outside made fit to stand inside one of the service's own texts:
// `text` escaped as above, line feeds and tabs included.
[[nodiscard]] std::string escaped(std::string_view text);

// The debug text of a value: types opt in with a free function `debug_text(const T&)`
// found by argument-dependent lookup; texts, integers, booleans, optionals and
// vectors are built in.
template <class T>
concept HasDebugText = requires(const T& v) {
  { debug_text(v) } -> std::convertible_to<std::string>;
};

template <class T>
[[nodiscard]] std::string of(const T& value);

template <class T>
[[nodiscard]] std::string of_list(std::span<const T> items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ", ";
    out += of(items[i]);
  }
  out += ']';
  return out;
}

template <class T>
[[nodiscard]] std::string of(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    return fmt::to_string(+value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return quoted(std::string_view(value));
  } else if constexpr (HasDebugText<T>) {
    return debug_text(value);
  } else if constexpr (requires { value.has_value(); *value; }) {
    return value ? "Some(" + of(*value) + ")" : std::string("None");
  } else if constexpr (requires { std::span<const typename T::value_type>(value); }) {
    return of_list(std::span<const typename T::value_type>(value));
  } else {
    static_assert(sizeof(T) == 0, "no debug text for this type");
  }
}

// Builds `Name { a: .., b: .. }`; a record without fields prints as `Name`.
class Record {
 public:
  explicit Record(std::string_view name) : out_(name) {}
  // Adds a field whose debug text is already written.
  Record& raw(std::string_view field, std::string_view debug_text);
  template <class T>
  Record& field(std::string_view name, const T& value) {
    return raw(name, of(value));
  }
  [[nodiscard]] std::string finish();

 private:
  std::string out_;
  bool any_ = false;
};

// Builds `Name(a, b)`.
class Tuple {
 public:
  explicit Tuple(std::string_view name) : out_(name) {}
  Tuple& raw(std::string_view debug_text);
  template <class T>
  Tuple& field(const T& value) {
    return raw(of(value));
  }
  [[nodiscard]] std::string finish();

 private:
  std::string out_;
  bool any_ = false;
};

}  // namespace tolvik::debug
