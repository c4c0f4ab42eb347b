// Cursor over an already parsed JSON value (see cursor.hpp for the protocol).
// Errors carry no position. Holds pointers: the value and the answer's budget
// must outlive the cursor.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include <boost/json/value.hpp>

#include "platform/json/cursor.hpp"
#include "platform/json/document.hpp"

namespace tolvik::json {

// Each cursor addresses one node, and the child cursors made by object and array share the same
// Budget, so every charge across a document lands on one budget. Copying a cursor copies only its
// two pointers.
class ValueCursor {
 public:
  ValueCursor(const boost::json::value& v, Budget& budget) noexcept : v_(&v), budget_(&budget) {}

  // Never fails: each listed kind maps to a Kind, and the three numeric kinds all count as Number.
  [[nodiscard]] std::expected<Kind, Error> peek() const noexcept {
    switch (v_->kind()) {
      case boost::json::kind::null:
        return Kind::Null;
      case boost::json::kind::bool_:
        return Kind::Bool;
      case boost::json::kind::int64:
      case boost::json::kind::uint64:
      case boost::json::kind::double_:
        return Kind::Number;
      case boost::json::kind::string:
        return Kind::String;
      case boost::json::kind::array:
        return Kind::Array;
      case boost::json::kind::object:
        return Kind::Object;
    }
    // Reached only if kind() returned a value outside the eight listed.
    return Kind::Null;
  }

  [[nodiscard]] Result take_null() const {
    if (v_->is_null()) return {};
    return std::unexpected(invalid_type("null"));
  }
  [[nodiscard]] std::expected<bool, Error> take_bool() const {
    if (v_->is_bool()) return v_->get_bool();
    return std::unexpected(invalid_type("a boolean"));
  }
  [[nodiscard]] std::expected<Number, Error> take_number() const;
  [[nodiscard]] Result take_string(std::string& out) const {
    if (!v_->is_string()) return std::unexpected(invalid_type("a string"));
    // The bytes are copied before the budget is charged, so out holds the text even when the
    // charge fails.
    out.assign(v_->get_string().data(), v_->get_string().size());
    if (!budget_->charge_text(out)) return std::unexpected(error(budget_->exceeded()));
    return {};
  }
  [[nodiscard]] Result take_raw(boost::json::value& out) const {
    // The charge comes first, so a refused value is never copied into out.
    if (!budget_->charge_value(*v_)) return std::unexpected(error(budget_->exceeded()));
    out = *v_;
    return {};
  }
  // The value is already parsed, so there is nothing to step over.
  [[nodiscard]] Result skip() const noexcept { return {}; }

  template <class F>
  [[nodiscard]] Result object(F&& on_member) const {
    if (!v_->is_object()) return std::unexpected(invalid_type("a map"));
    for (const auto& member : v_->get_object()) {
      if (auto r = on_member(std::string_view(member.key()), ValueCursor(member.value(), *budget_));
          !r) {
        return r;
      }
    }
    return {};
  }

  template <class F>
  [[nodiscard]] std::expected<std::size_t, Error> array(std::size_t max, F&& on_element) const {
    if (!v_->is_array()) return std::unexpected(invalid_type("a sequence"));
    const auto& a = v_->get_array();
    const std::size_t n = a.size() < max ? a.size() : max;
    for (std::size_t i = 0; i < n; ++i) {
      if (auto r = on_element(i, ValueCursor(a[i], *budget_)); !r)
        return std::unexpected(r.error());
    }
    if (a.size() > max)
      return std::unexpected(error(Error::invalid_length(a.size(), kFewerElements)));
    return n;
  }

  template <class F>
  [[nodiscard]] Result as_value(F&& fn) const {
    return fn(*this);
  }

  // Errors from this cursor carry only a message.
  [[nodiscard]] Error error(std::string message) const { return Error(std::move(message)); }
  [[nodiscard]] Error invalid_type(std::string_view expected) const;
  [[nodiscard]] Error duplicate_field(std::string_view key) const {
    return Error(Error::duplicate_field(key));
  }

  [[nodiscard]] const boost::json::value& value() const noexcept { return *v_; }
  [[nodiscard]] Budget& budget() const noexcept { return *budget_; }

 private:
  const boost::json::value* v_;
  Budget* budget_;
};

}  // namespace tolvik::json
