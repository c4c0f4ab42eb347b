// Debug texts: the single-line form that log lines print for "{:?}".
//
//   record          Name { a: 1, b: "x" }
//   tuple variant   Name(1, 2)
//   unit variant    Name
//   text            "a\"b" with backslash escapes for quotes, backslashes and control characters
//   optional        Some(..) / None
//   list            [a, b]
//
// Every type writes its debug text once, from these helpers, and none is longer
// than kMaxText.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace tolvik::debug {

// The longest text the service writes as one log line or one message on standard
// error. Escaped and debug texts stop growing there too: a longer text is cut
// between two characters, never inside an escape, and ends in "… (N bytes cut)",
// N counting the bytes it would have had after the cut (a mark of an earlier cut
// left out with them counts as the bytes it stands for). A text that fits stays
// as it is. Only the service's own marks count so: a text from outside, escaped
// or quoted here, never holds a raw "…".
inline constexpr std::size_t kMaxText = 64 * 1024;

// Which control characters escaping leaves as they are.
enum class Keep : std::uint8_t {
  None,
  // For the service's own texts, whose layout uses them (the log's multi-line
  // entries); their "…" is kept too, as it may begin the mark of an earlier cut.
  LineFeeds,
};

// Builds a text of at most `max` bytes from pieces: what does not fit is counted,
// not kept, and `finish` cuts and marks the text as described for kMaxText.
class BoundedText {
 public:
  // Goes on after `head`, which stays whole; what follows it is at most `max`
  // bytes (at least 64).
  explicit BoundedText(std::string head = {}, std::size_t max = kMaxText);

  // Appends `piece` as it is: the service's own text or one escaped already.
  BoundedText& raw(std::string_view piece);
  // Appends `text` escaped as `append_escaped` does.
  BoundedText& escaped(std::string_view text, Keep keep = Keep::None);
  // Appends `text` quoted as `append_quoted` does.
  BoundedText& quoted(std::string_view text);

  // The text, cut and marked if it grew past its limit. Call once, last.
  [[nodiscard]] std::string finish();

 private:
  // A mark of an earlier cut ("… (N bytes cut)") at `at` in the text.
  struct Mark {
    std::size_t at = 0;
    std::size_t stand_for = 0;
    std::size_t length = 0;
  };

  void escape(std::string_view text, bool quotes, Keep keep);
  void note_marks(std::string_view piece, std::size_t at);

  std::string out_;
  std::size_t start_;
  std::size_t limit_;
  std::size_t window_;    // the cut is never before this point
  std::size_t over_ = 0;  // bytes past the limit, counted only
  Mark marks_past_limit_;  // what the marks past the limit add up to (`at` unused)
  std::array<Mark, 4> near_;  // marks between window_ and the limit
  std::size_t near_count_ = 0;
};

// Appends `text` quoted, escaping '"', '\\' and every character `append_escaped`
// escapes. Other characters (well-formed UTF-8 included) pass through unchanged.
// What is appended is at most kMaxText bytes.
void append_quoted(std::string& out, std::string_view text);
[[nodiscard]] std::string quoted(std::string_view text);

// Appends `text` with every control character escaped: \n, \r, \t, \0, and
// \u{hex} for the rest of U+0000-U+001F, U+007F, U+0080-U+009F (C1), the line
// and paragraph separators U+2028 and U+2029 and the bidirectional controls
// U+061C, U+200E, U+200F, U+202A-U+202E and U+2066-U+2069, and (but with
// Keep::LineFeeds) the "…" U+2026 that begins a cut mark. A byte outside a
// well-formed UTF-8 sequence is escaped as \u{hex} of its own value (0x9b as
// \u{9b}, the C1 character it would be taken for). Quotes, backslashes and every
// other character pass through unchanged, so the result is well-formed UTF-8.
// What is appended is at most kMaxText bytes. Never throws except on allocation
// failure.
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
  BoundedText out("[");
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.raw(", ");
    out.raw(of(items[i]));
  }
  out.raw("]");
  return out.finish();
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

// Builds `Name { a: .., b: .. }`; a record without fields prints as `Name`. Like
// every debug text, at most kMaxText bytes.
class Record {
 public:
  explicit Record(std::string_view name) { out_.raw(name); }
  // Adds a field whose debug text is already written.
  Record& raw(std::string_view field, std::string_view debug_text);
  template <class T>
  Record& field(std::string_view name, const T& value) {
    return raw(name, of(value));
  }
  [[nodiscard]] std::string finish();

 private:
  BoundedText out_;
  bool any_ = false;
};

// Builds `Name(a, b)`.
class Tuple {
 public:
  explicit Tuple(std::string_view name) { out_.raw(name); }
  Tuple& raw(std::string_view debug_text);
  template <class T>
  Tuple& field(const T& value) {
    return raw(of(value));
  }
  [[nodiscard]] std::string finish();

 private:
  BoundedText out_;
  bool any_ = false;
};

}  // namespace tolvik::debug
