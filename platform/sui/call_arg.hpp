// Move-call argument values given as JSON, and their BCS by parameter type.
#pragma once

#include <boost/json/value.hpp>
#include <expected>
#include <optional>
#include <string>

#include "platform/core/error.hpp"
#include "platform/sui/client.hpp"

namespace tolvik::sui {

// A JSON value accepted as a Move-call argument: a text, a boolean, an
// unsigned integer, or an array whose elements are all of one of these kinds
// (arrays nest). Null, objects, negative or fractional numbers and mixed
// arrays are refused when the value is formed.
class SuiJsonValue {
 public:
  [[nodiscard]] static std::expected<SuiJsonValue, Error> make(boost::json::value v);
  [[nodiscard]] const boost::json::value& json() const noexcept { return value_; }

 private:
  explicit SuiJsonValue(boost::json::value v) : value_(std::move(v)) {}
  boost::json::value value_;
};

// Whether a parameter is passed as pure bytes (primitives, vectors of them,
// 0x1::string::String, 0x1::ascii::String, 0x1::option::Option<T>,
// 0x2::object::ID) rather than as an object. `type_args` replace type parameters.
[[nodiscard]] bool is_pure_parameter(const MoveType& t, std::span<const TypeTag> type_args);

// The 0x2::tx_context::TxContext behind a reference, which takes no argument.
[[nodiscard]] bool is_tx_context(const MoveType& t);

// BCS of `value` as a Move value of type `t`. Numbers come as decimal texts or
// JSON integers and must fit the type; vector<u8> also takes a text (its UTF-8 bytes).
[[nodiscard]] std::expected<Bytes, std::string> pure_bcs(const MoveType& t,
                                                         const boost::json::value& value,
                                                         std::span<const TypeTag> type_args);

}  // namespace tolvik::sui
