// The cursor protocol every reader is written against, once for both inputs.
//
// A cursor stands at one JSON value. Two kinds exist:
//   ValueCursor  over an already parsed boost::json::value: no positions, a key
//                met twice in the text has already collapsed to its last value;
//   TextCursor   over JSON text, read in one pass: every error carries the line
//                and column of the value or key at fault.
//
// Operations (each consumes the value unless it says otherwise; the first error
// ends reading, and a cursor that returned an error must not be used again):
//   peek()                 -> expected<Kind, Error>   the value's kind, nothing consumed
//   take_null()            -> Result
//   take_bool()            -> expected<bool, Error>
//   take_number()          -> expected<Number, Error>
//   take_string(out)       -> Result                  unescaped, into `out` (replaced)
//   take_raw(out)          -> Result                  the value as a boost::json::value, kept
//        (both count what they keep against the answer's budget; past it, its error)
//   budget()               -> Budget&                 the budget of the answer being read
//   exactly skip()                 -> Result                  any value, whatever its shape
//   object(on_member)      -> Result
//        on_member(std::string_view key, Cursor value) -> Result, once per member
//        in document order; it must consume `value`. `key` lives until it returns.
//   array(max, on_element) -> expected<std::size_t, Error>  (number of elements read)
//        on_element(std::size_t index, Cursor element) -> Result for up to `max`
//        elements. More than `max` elements is an error: from a value, invalid length
//        with the array's length and "fewer elements in array"; from text, trailing
//        characters at the first extra element.
//   as_value(fn)           -> Result  runs fn(ValueCursor) on this value as a parsed
//        value, so alternatives can be tried on the same value; text input parses it
//        first and gives fn's error the value's position.
//   error(message)         -> Error   an error placed at this value (text: its first
//        byte; after object()/array() returned: the closing bracket)
//   invalid_type(expected) -> Error   "invalid type: <this value>, expected <expected>";
//        may consume the value to describe it.
//   duplicate_field(key)   -> Error
#pragma once

#include <cstdint>
#include <expected>

#include "platform/json/error.hpp"

namespace tolvik::json {

using Result = std::expected<void, Error>;

enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

// A JSON number as the readers see it: an integer within 64 bits keeps its exact
// value (non-negative ones as Unsigned, negative ones as Signed); a fraction, an
// exponent or an integer beyond 64 bits is Float.
struct Number {
  enum class Type : std::uint8_t { Unsigned, Signed, Float };
  Type type = Type::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;

  // "integer `5`", "integer `-1`", "floating point `1.0`"
  [[nodiscard]] std::string describe() const;
};

// Texts of the container limits.
inline constexpr std::string_view kFewerElements = "fewer elements in array";
// Text input: at most this many arrays and objects open at once.
inline constexpr unsigned kMaxDepth = 128;

}  // namespace tolvik::json
