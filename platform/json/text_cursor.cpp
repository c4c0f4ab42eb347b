/*
 * Implements TextReader, the one-pass scanner behind TextCursor. `peek` classifies the next value
 * by its first byte and sets `mark_`, the take and skip methods consume that value, and `enter`,
 * `next_key` and `next_element` walk arrays and objects while `depth_` counts open containers.
 * Every error goes through `error_at`, which turns a text pointer into a line and column.
 */
#include "platform/json/text_cursor.hpp"

#include <fmt/format.h>

#include "platform/json/document.hpp"

namespace tolvik::json {
namespace {

constexpr bool is_ws(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

Error TextReader::error_at(const char* at, std::string message) const {
  std::size_t line = 1;
  const char* line_start = begin_;
  for (const char* q = begin_; q < at; ++q) {
    if (*q == '\n') ++line, line_start = q + 1;
  }
  return Error(std::move(message), line, static_cast<std::size_t>(at - line_start) + 1);
}

Error TextReader::eof(std::string_view what) const {
  return error_at(end_, fmt::format("EOF while parsing {}", what));
}

void TextReader::skip_ws() noexcept {
  while (p_ != end_ && is_ws(*p_)) ++p_;
}

Result TextReader::finish() {
  skip_ws();
  if (p_ != end_) return std::unexpected(error_at(p_, "trailing characters"));
  return {};
}

// Consumes only whitespace. `mark_` is set before the end check, so `error()` points at the
// value's first byte or at the end of the text. Only that byte is inspected, so "nul" is
// classified as Null here and fails later in `parse_literal`.
std::expected<Kind, Error> TextReader::peek() {
  skip_ws();
  mark_ = p_;
  if (p_ == end_) return std::unexpected(eof("a value"));
  switch (*p_) {
    case 'n':
      return Kind::Null;
    case 't':
    case 'f':
      return Kind::Bool;
    case '"':
      return Kind::String;
    case '[':
      return Kind::Array;
    case '{':
      return Kind::Object;
    default:
      if (*p_ == '-' || is_digit(*p_)) return Kind::Number;
      return std::unexpected(error_at(p_, "expected value"));
  }
}

// Compares only the bytes that remain. A wrong byte is "expected ident" at that byte, while a
// correct but cut-off word, such as "tru" at the end of the text, is an EOF error.
Result TextReader::parse_literal(std::string_view word) {
  const auto left = static_cast<std::size_t>(end_ - p_);
  const std::size_t n = left < word.size() ? left : word.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (p_[i] != word[i]) return std::unexpected(error_at(p_ + i, "expected ident"));
  }
  if (n < word.size()) return std::unexpected(eof("a value"));
  p_ += word.size();
  return {};
}

Result TextReader::take_null() {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  if (*k != Kind::Null) return std::unexpected(invalid_type("null"));
  return parse_literal("null");
}

std::expected<bool, Error> TextReader::take_bool() {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  if (*k != Kind::Bool) return std::unexpected(invalid_type("a boolean"));
  // `peek` has left `p_` on the literal's first byte.
  const bool v = *p_ == 't';
  if (auto r = parse_literal(v ? "true" : "false"); !r) return std::unexpected(r.error());
  return v;
}

// Checked before the bracket is consumed, so the error points at the bracket that would go past
// kMaxDepth. `depth_` drops again only when `next_key` or `next_element` meets the closing
// bracket.
Result TextReader::enter() {
  if (depth_ >= kMaxDepth) return std::unexpected(error_at(p_, "recursion limit exceeded"));
  ++depth_;
  ++p_;
  return {};
}

std::expected<bool, Error> TextReader::next_key(bool first, std::string_view& key) {
  skip_ws();
  if (p_ == end_) return std::unexpected(eof("an object"));
  // `mark_` moves to the closing brace so that errors raised after the loop, such as a missing
  // field, point at it.
  if (*p_ == '}') {
    mark_ = p_++;
    --depth_;
    return false;
  }
  if (!first) {
    if (*p_ != ',') return std::unexpected(error_at(p_, "expected `,` or `}`"));
    ++p_;
    skip_ws();
    if (p_ == end_) return std::unexpected(eof("an object"));
    // A comma followed directly by '}' is rejected and reported at the brace.
    if (*p_ == '}') return std::unexpected(error_at(p_, "trailing comma"));
  }
  if (*p_ != '"') return std::unexpected(error_at(p_, "key must be a string"));
  const char* at = p_;
  if (auto r = parse_string(nullptr, &key); !r) return std::unexpected(r.error());
  skip_ws();
  if (p_ == end_) return std::unexpected(eof("an object"));
  if (*p_ != ':') return std::unexpected(error_at(p_, "expected `:`"));
  ++p_;
  // Set after the colon is consumed so that duplicate-field and member errors point at the key,
  // not at the value.
  mark_ = at;
  return true;
}

std::expected<bool, Error> TextReader::next_element(bool first) {
  skip_ws();
  if (p_ == end_) return std::unexpected(eof("a list"));
  if (*p_ == ']') {
    mark_ = p_++;
    --depth_;
    return false;
  }
  if (!first) {
    if (*p_ != ',') return std::unexpected(error_at(p_, "expected `,` or `]`"));
    ++p_;
    skip_ws();
    if (p_ == end_) return std::unexpected(eof("a list"));
    if (*p_ == ']') return std::unexpected(error_at(p_, "trailing comma"));
  }
  // The element's first byte, where errors on the element and `extra_element` point.
  mark_ = p_;
  return true;
}

// Called when an array holds more than the caller's maximum; `next_element` has left `p_` on the
// first extra element.
Error TextReader::extra_element() { return error_at(p_, "trailing characters"); }

// Recursion depth is bounded by the check in `enter`.
Result TextReader::skip_value() {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  switch (*k) {
    case Kind::Null:
      return parse_literal("null");
    case Kind::Bool:
      return parse_literal(*p_ == 't' ? "true" : "false");
    case Kind::Number: {
      auto n = take_number();
      if (!n) return std::unexpected(n.error());
      return {};
    }
    case Kind::String: {
      std::string_view ignored;
      return parse_string(nullptr, &ignored);
    }
    case Kind::Array: {
      if (auto r = enter(); !r) return r;
      for (bool first = true;; first = false) {
        auto more = next_element(first);
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        if (auto r = skip_value(); !r) return r;
      }
    }
    case Kind::Object: {
      if (auto r = enter(); !r) return r;
      std::string_view key;
      for (bool first = true;; first = false) {
        auto more = next_key(first, key);
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        if (auto r = skip_value(); !r) return r;
      }
    }
  }
  return {};
}

Result TextReader::skip() { return skip_value(); }

// The value is scanned twice: `skip_value` checks it and finds its extent, then the parser builds
// it from that slice, charging the same budget.
Result TextReader::take_raw(boost::json::value& out) {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  const char* start = p_;
  if (auto r = skip_value(); !r) return r;
  // The text is known to be well formed here; the parser builds the value.
  boost::json::parse_options options;
  options.max_depth = kMaxDepth;
  auto value = parse_document(std::string_view(start, static_cast<std::size_t>(p_ - start)),
                              budget_, options);
  if (!value) return std::unexpected(error_at(start, std::move(value.error())));
  hand_over(out, std::move(*value));
  return {};
}

// Consumes a scalar in order to describe it, copying a whole string for the message; arrays and
// objects are only named and are not consumed. `at` is taken first so the error points at the
// value's start.
Error TextReader::invalid_type(std::string_view expected) {
  auto k = peek();
  if (!k) return k.error();
  const char* at = p_;
  std::string found;
  switch (*k) {
    case Kind::Null:
      if (auto r = parse_literal("null"); !r) return r.error();
      found = unexpected::null();
      break;
    case Kind::Bool: {
      const bool v = *p_ == 't';
      if (auto r = parse_literal(v ? "true" : "false"); !r) return r.error();
      found = unexpected::boolean(v);
      break;
    }
    case Kind::Number: {
      auto n = take_number();
      if (!n) return n.error();
      found = n->describe();
      break;
    }
    case Kind::String: {
      std::string s;
      if (auto r = parse_string(&s, nullptr); !r) return r.error();
      found = unexpected::string(s);
      break;
    }
    case Kind::Array:
      found = unexpected::sequence();
      break;
    case Kind::Object:
      found = unexpected::map();
      break;
  }
  return error_at(at, Error::invalid_type(found, expected));
}

}  // namespace tolvik::json
