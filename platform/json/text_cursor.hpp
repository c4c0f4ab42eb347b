// Cursor over JSON text, read in one pass (see cursor.hpp for the protocol).
//
// TextReader owns the position in the text; TextCursor is the handle that the
// readers pass down (all handles of one reader share its position). Texts are
// UTF-8; strings are checked while they are read, escapes included.
//
// Errors carry a 1-based line and a 1-based column counted in bytes, of the
// first byte of the value or key at fault (the closing bracket for errors found
// at the end of an object or array, the end of the text for end-of-input errors).
// At most kMaxDepth arrays and objects may be open at once: deeper text fails with
// "recursion limit exceeded".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "platform/json/cursor.hpp"
#include "platform/json/document.hpp"
#include "platform/json/value_cursor.hpp"

namespace tolvik::json {

class TextReader {
 public:
  // What is read counts against a budget of `limit` bytes (see document.hpp).
  explicit TextReader(std::string_view text, std::size_t limit = kAnswerLimit) noexcept
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        mark_(p_),
        budget_(limit) {}

  // After the one value: only whitespace (space, tab, line feed, carriage
  // return) may follow, else "trailing characters" at the first other byte.
  [[nodiscard]] Result finish();

  // The building blocks of TextCursor.
  [[nodiscard]] std::expected<Kind, Error> peek();
  [[nodiscard]] Result take_null();
  [[nodiscard]] std::expected<bool, Error> take_bool();
  [[nodiscard]] std::expected<Number, Error> take_number();
  [[nodiscard]] Result take_string(std::string& out);
  [[nodiscard]] Result take_raw(boost::json::value& out);
  [[nodiscard]] Result skip();
  // Consumes '{' or '[' (the caller has peeked it).
  [[nodiscard]] Result enter();
  // Moves to the next member: true with `key` set and the ':' consumed, or false
  // after the closing '}'. `first` is true for the first call of an object.
  [[nodiscard]] std::expected<bool, Error> next_key(bool first, std::string_view& key);
  // Moves to the next element: true at its start, false after the closing ']'.
  [[nodiscard]] std::expected<bool, Error> next_element(bool first);
  [[nodiscard]] Error extra_element();

  [[nodiscard]] Error error(std::string message) const {
    return error_at(mark_, std::move(message));
  }
  [[nodiscard]] Error error_at(const char* at, std::string message) const;
  [[nodiscard]] Error invalid_type(std::string_view expected);
  [[nodiscard]] const char* mark() const noexcept { return mark_; }
  [[nodiscard]] Budget& budget() noexcept { return budget_; }

 private:
  void skip_ws() noexcept;
  void skip_plain() noexcept;
  [[nodiscard]] Result parse_string(std::string* out, std::string_view* view);
  [[nodiscard]] Result parse_literal(std::string_view word);
  [[nodiscard]] Result skip_value();
  [[nodiscard]] Error eof(std::string_view what) const;

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* mark_;  // start of the token that errors point at
  unsigned depth_ = 0;
  std::string scratch_;  // keys that hold escapes
  Budget budget_;
};

class TextCursor {
 public:
  explicit TextCursor(TextReader& r) noexcept : r_(&r) {}

  [[nodiscard]] std::expected<Kind, Error> peek() const { return r_->peek(); }
  [[nodiscard]] Result take_null() const { return r_->take_null(); }
  [[nodiscard]] std::expected<bool, Error> take_bool() const { return r_->take_bool(); }
  [[nodiscard]] std::expected<Number, Error> take_number() const { return r_->take_number(); }
  [[nodiscard]] Result take_string(std::string& out) const { return r_->take_string(out); }
  [[nodiscard]] Result take_raw(boost::json::value& out) const { return r_->take_raw(out); }
  [[nodiscard]] Result skip() const { return r_->skip(); }

  template <class F>
  [[nodiscard]] Result object(F&& on_member) const {
    auto k = r_->peek();
    if (!k) return std::unexpected(k.error());
    if (*k != Kind::Object) return std::unexpected(r_->invalid_type("a map"));
    if (auto r = r_->enter(); !r) return r;
    std::string_view key;
    for (bool first = true;; first = false) {
      auto more = r_->next_key(first, key);
      if (!more) return std::unexpected(more.error());
      if (!*more) return {};
      if (auto r = on_member(key, *this); !r) return r;
    }
  }

  template <class F>
  [[nodiscard]] std::expected<std::size_t, Error> array(std::size_t max, F&& on_element) const {
    auto k = r_->peek();
    if (!k) return std::unexpected(k.error());
    if (*k != Kind::Array) return std::unexpected(r_->invalid_type("a sequence"));
    if (auto r = r_->enter(); !r) return std::unexpected(r.error());
    for (std::size_t i = 0;; ++i) {
      auto more = r_->next_element(i == 0);
      if (!more) return std::unexpected(more.error());
      if (!*more) return i;
      if (i == max) return std::unexpected(r_->extra_element());
      if (auto r = on_element(i, *this); !r) return std::unexpected(r.error());
    }
  }

  template <class F>
  [[nodiscard]] Result as_value(F&& fn) const {
    auto k = r_->peek();
    if (!k) return std::unexpected(k.error());
    const char* at = r_->mark();
    boost::json::value v;
    if (auto r = r_->take_raw(v); !r) return r;
    if (auto r = fn(ValueCursor(v, r_->budget())); !r) {
      return std::unexpected(r_->error_at(at, r.error().message()));
    }
    return {};
  }

  [[nodiscard]] Budget& budget() const noexcept { return r_->budget(); }
  [[nodiscard]] Error error(std::string message) const { return r_->error(std::move(message)); }
  [[nodiscard]] Error invalid_type(std::string_view expected) const {
    return r_->invalid_type(expected);
  }
  [[nodiscard]] Error duplicate_field(std::string_view key) const {
    return r_->error(Error::duplicate_field(key));
  }

 private:
  TextReader* r_;
};

}  // namespace tolvik::json
