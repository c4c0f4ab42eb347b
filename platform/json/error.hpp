// The JSON reader's error: one message and the position where reading stopped.
//
// Errors made while reading text carry a 1-based line and column (columns count
// bytes); errors made while reading an already parsed value carry line 0 and
// column 0, meaning "no position".
//
//   display  "missing field `epoch`"              (no position)
//            "trailing characters at line 1 column 5"
//   debug    Error("missing field `epoch`", line: 0, column: 0)
//
// The static builders give every reader the same wording:
//   invalid_type     "invalid type: null, expected struct EpochInfo"
//   invalid_value    "invalid value: integer `256`, expected u8"
//   invalid_length   "invalid length 5, expected struct EpochInfo with 6 elements"
//   missing_field    "missing field `epoch`"
//   duplicate_field  "duplicate field `id`"
//   unknown_variant  "unknown variant `x`, expected one of `a`, `b`, `c`"
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tolvik::json {

class Error {
 public:
  explicit Error(std::string message, std::size_t line = 0, std::size_t column = 0)
      : message_(std::move(message)), line_(line), column_(column) {}

  [[nodiscard]] const std::string& message() const noexcept { return message_; }
  [[nodiscard]] std::size_t line() const noexcept { return line_; }
  [[nodiscard]] std::size_t column() const noexcept { return column_; }

  // The message, then " at line L column C" when the error has a position.
  [[nodiscard]] std::string display() const;
  // Error("<message, quoted>", line: L, column: C)
  [[nodiscard]] std::string debug() const;

  // Message texts. `found` describes the offending value as `unexpected` writes it.
  [[nodiscard]] static std::string invalid_type(std::string_view found, std::string_view expected);
  [[nodiscard]] static std::string invalid_value(std::string_view found, std::string_view expected);
  [[nodiscard]] static std::string invalid_length(std::size_t length, std::string_view expected);
  [[nodiscard]] static std::string missing_field(std::string_view key);
  [[nodiscard]] static std::string duplicate_field(std::string_view key);
  // `expected` lists every accepted name in order; an empty list reads "there are no variants".
  [[nodiscard]] static std::string unknown_variant(std::string_view name,
                                                   std::span<const std::string_view> expected);

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::string message_;
  std::size_t line_;
  std::size_t column_;
};

inline std::string debug_text(const Error& e) { return e.debug(); }

// How messages show a value that was found where something else was expected:
//   null, boolean `true`, integer `-1`, floating point `1.0`, string "a\"b", sequence, map
namespace unexpected {
[[nodiscard]] std::string null();
[[nodiscard]] std::string boolean(bool v);
[[nodiscard]] std::string unsigned_integer(unsigned long long v);
[[nodiscard]] std::string signed_integer(long long v);
[[nodiscard]] std::string floating(double v);
[[nodiscard]] std::string string(std::string_view v);
[[nodiscard]] std::string sequence();
[[nodiscard]] std::string map();
}  // namespace unexpected

}  // namespace tolvik::json
