/*
 * Out-of-line members of ValueCursor and Number. take_number turns a parsed value's numeric kind
 * into a Number. invalid_type describes whatever value was found and pairs it with what was
 * expected. Number::describe gives the same kind of description for a number already read.
 */
#include "platform/json/value_cursor.hpp"

namespace tolvik::json {

std::string Number::describe() const {
  switch (type) {
    case Type::Unsigned:
      return unexpected::unsigned_integer(u);
    case Type::Signed:
      return unexpected::signed_integer(i);
    case Type::Float:
      break;
  }
  return unexpected::floating(f);
}

std::expected<Number, Error> ValueCursor::take_number() const {
  Number n;
  switch (v_->kind()) {
    case boost::json::kind::int64: {
      const std::int64_t i = v_->get_int64();
      // A non-negative int64 becomes Unsigned, as TextReader gives Unsigned for every non-negative
      // integer, so both cursors report 5 the same way.
      if (i >= 0) {
        n.type = Number::Type::Unsigned, n.u = static_cast<std::uint64_t>(i);
      } else {
        n.type = Number::Type::Signed, n.i = i;
      }
      return n;
    }
    case boost::json::kind::uint64:
      n.type = Number::Type::Unsigned, n.u = v_->get_uint64();
      return n;
    case boost::json::kind::double_:
      n.type = Number::Type::Float, n.f = v_->get_double();
      return n;
    default:
      return std::unexpected(invalid_type("a number"));
  }
}

// The found text follows the value's kind; for a string the string's content is passed on to
// unexpected::string.
Error ValueCursor::invalid_type(std::string_view expected) const {
  std::string found;
  switch (v_->kind()) {
    case boost::json::kind::null:
      found = unexpected::null();
      break;
    case boost::json::kind::bool_:
      found = unexpected::boolean(v_->get_bool());
      break;
    case boost::json::kind::int64:
      found = unexpected::signed_integer(v_->get_int64());
      break;
    case boost::json::kind::uint64:
      found = unexpected::unsigned_integer(v_->get_uint64());
      break;
    case boost::json::kind::double_:
      found = unexpected::floating(v_->get_double());
      break;
    case boost::json::kind::string:
      found = unexpected::string(std::string_view(v_->get_string()));
      break;
    case boost::json::kind::array:
      found = unexpected::sequence();
      break;
    case boost::json::kind::object:
      found = unexpected::map();
      break;
  }
  return Error(Error::invalid_type(found, expected));
}

}  // namespace tolvik::json
