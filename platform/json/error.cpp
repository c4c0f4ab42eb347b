/*
 * Builds the message texts of JSON reading errors. These cover Error's display and debug forms,
 * fixed phrasings for wrong types, values, lengths and fields, and, in namespace unexpected, the
 * descriptions of a found value that those phrasings quote.
 */
#include "platform/json/error.hpp"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/debug.hpp"

namespace tolvik::json {

std::string Error::display() const {
  // A line of 0 means the error has no position, so the message is shown alone.
  if (line_ == 0) return message_;
  return fmt::format("{} at line {} column {}", message_, line_, column_);
}

std::string Error::debug() const {
  return fmt::format("Error({}, line: {}, column: {})", debug::quoted(message_), line_, column_);
}

std::string Error::invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string Error::invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string Error::invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string Error::missing_field(std::string_view key) {
  return fmt::format("missing field `{}`", key);
}

std::string Error::duplicate_field(std::string_view key) {
  return fmt::format("duplicate field `{}`", key);
}

std::string Error::unknown_variant(std::string_view name,
                                   std::span<const std::string_view> expected) {
  std::string out = fmt::format("unknown variant `{}`, ", name);
  // Names are joined by count. Zero gives there are no variants, one gives expected `a`, two give
  // expected `a` or `b`, and three or more give expected one of `a`, `b`, `c`.
  switch (expected.size()) {
    case 0:
      out += "there are no variants";
      break;
    case 1:
      fmt::format_to(std::back_inserter(out), "expected `{}`", expected[0]);
      break;
    case 2:
      fmt::format_to(std::back_inserter(out), "expected `{}` or `{}`", expected[0], expected[1]);
      break;
    default:
      out += "expected one of ";
      for (std::size_t i = 0; i < expected.size(); ++i) {
        fmt::format_to(std::back_inserter(out), "{}`{}`", i ? ", " : "", expected[i]);
      }
  }
  return out;
}

namespace unexpected {

std::string null() { return "null"; }
std::string boolean(bool v) { return fmt::format("boolean `{}`", v); }
std::string unsigned_integer(unsigned long long v) { return fmt::format("integer `{}`", v); }
// Both integer forms read the same, and the minus sign of a negative value tells them apart.
std::string signed_integer(long long v) { return fmt::format("integer `{}`", v); }

std::string floating(double v) {
  // Shortest round-trip digits, always with a point or exponent so that 1.0
  // does not read like the integer 1.
  std::string s = fmt::format("{}", v);
  // For example, 1.0 formats as 1 and gains .0, while 1e+20 keeps its exponent. inf and nan are
  // not finite and are left as they are.
  if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return fmt::format("floating point `{}`", s);
}

std::string string(std::string_view v) {
  std::string out = "string ";
  debug::append_quoted(out, v);
  return out;
}

std::string sequence() { return "sequence"; }
std::string map() { return "map"; }

}  // namespace unexpected

}  // namespace tolvik::json
