// The debug text of a raw JSON value, as records that keep a value unread
// print it:
//
//   Null   Bool(true)   Number(5)   Number(-1)   Number(1.5)   String("a\"b")
//   Array [Number(1), Null]
//   Object {"a": Number(1), "b": Array []}
//
// Integers print in decimal; other numbers in their shortest round-trip form,
// always with a point or an exponent (1.0, 0.001, 1e300, 1.5e-7). A text longer
// than debug::kMaxText is cut and marked as every debug text is.
#pragma once

#include <boost/json/value.hpp>
#include <string>

namespace tolvik::json {

[[nodiscard]] std::string debug_value(const boost::json::value& value);
// The value as compact JSON text, as boost::json::serialize writes it but with
// each "…" as \u2026, cut and marked past debug::kMaxText like a debug text: for
// texts that quote a peer's JSON.
[[nodiscard]] std::string serialize_bounded(const boost::json::value& value);
// The number part alone: "1.0", "1e300", "-0.0".
[[nodiscard]] std::string debug_float(double value);

}  // namespace tolvik::json
