// The one generic JSON reader: every record, list, scalar and raw value of the
// system is read here, by the same rules, from a parsed value or from text.
//
//   from_value<T>(value)  reads T from a parsed boost::json::value; errors carry
//                         no position.
//   from_text<T>(text)    reads T from the whole text in one pass; only whitespace
//                         may follow the value ("trailing characters"), empty text
//                         is "EOF while parsing a value"; errors carry line and column.
//
// Both return the value or the first error; they never throw (running out of
// memory ends the process) and never return anything partly read. What they
// build counts against a budget for the answer (document.hpp) of `limit`, by
// default kAnswerLimit, and so does the value from_value reads and every
// document from_text parses. Past it the error is the budget's ("answer larger
// than its memory limit of 67108864 bytes"), placed at the value being read.
//
// Rules by type:
//   record (record.hpp)  an object: members in document order, keys compared
//                        exactly after unescaping, unknown keys skipped whatever
//                        their shape, a field met twice is "duplicate field `k`"
//                        (text only: a parsed value has already kept the last),
//                        then the first missing required field in declaration
//                        order is "missing field `k`"; or an array of the fields in
//                        declaration order: too short is "invalid length N,
//                        expected <length text>", too long is "invalid length N,
//                        expected fewer elements in array" from a value and
//                        "trailing characters" at the first extra element from
//                        text; any other kind is "invalid type: <found>,
//                        expected struct X".
//   u8 .. u64, i8 .. i64  a JSON integer within the width. An integer outside it
//                        (a negative one for an unsigned type included) is
//                        "invalid value: integer `256`, expected u8"; a fraction,
//                        an exponent or an integer beyond 64 bits (floating point)
//                        and every non-number are "invalid type".
//   bool, std::string    true/false; a JSON string.
//   std::vector<U>       a JSON array, each element read as U.
//   std::optional<U>     null is absent, anything else is read as U.
//   std::pair<A, B>      a JSON array of exactly two elements ("a tuple of size 2").
//   boost::json::value   any JSON value, kept exactly (member order included).
//   other types          an ADL function `json_read(Cursor in, T& out) -> Result`
//                        in T's namespace, a template over the cursor, written with
//                        the helpers here and in variant.hpp.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/value.hpp>
#include <fmt/format.h>

#include "platform/json/cursor.hpp"
#include "platform/json/record.hpp"
#include "platform/json/text_cursor.hpp"
#include "platform/json/value_cursor.hpp"

namespace tolvik::json {

template <class T>
struct Reader;

// Reads one T at the cursor.
template <class T, class In>
[[nodiscard]] Result read(In in, T& out) {
  return Reader<T>::read(in, out);
}

// Reads a record by its table (any table, also one other than T's own).
template <class T, class Table, class In>
[[nodiscard]] Result read_record(In in, T& out, const Table& table);

template <class T>
[[nodiscard]] std::expected<T, Error> from_value(const boost::json::value& value,
                                                std::size_t limit = kAnswerLimit) noexcept {
  Budget budget(limit);
  if (!budget.charge_value(value)) return std::unexpected(Error(budget.exceeded()));
  T out{};
  if (auto r = read(ValueCursor(value, budget), out); !r) {
    return std::unexpected(std::move(r.error()));
  }
  return out;
}

template <class T>
[[nodiscard]] std::expected<T, Error> from_text(std::string_view text,
                                               std::size_t limit = kAnswerLimit) noexcept {
  TextReader reader(text, limit);
  T out{};
  if (auto r = read(TextCursor(reader), out); !r) return std::unexpected(std::move(r.error()));
  if (auto r = reader.finish(); !r) return std::unexpected(std::move(r.error()));
  return out;
}

// ---- scalars --------------------------------------------------------------

template <class I>
inline constexpr std::string_view integer_name = [] {
  if constexpr (std::is_signed_v<I>) {
    switch (sizeof(I)) {
      case 1:
        return "i8";
      case 2:
        return "i16";
      case 4:
        return "i32";
      default:
        return "i64";
    }
  } else {
    switch (sizeof(I)) {
      case 1:
        return "u8";
      case 2:
        return "u16";
      case 4:
        return "u32";
      default:
        return "u64";
    }
  }
}();

template <class I>
requires(std::integral<I> && !std::same_as<I, bool> && sizeof(I) <= 8) struct Reader<I> {
  template <class In>
  [[nodiscard]] static Result read(In in, I& out) {
    constexpr std::string_view name = integer_name<I>;
    auto k = in.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    if (*k != Kind::Number) return std::unexpected(in.invalid_type(name));
    auto n = in.take_number();
    if (!n) return std::unexpected(std::move(n.error()));
    switch (n->type) {
      case Number::Type::Unsigned:
        if (n->u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) break;
        out = static_cast<I>(n->u);
        return {};
      case Number::Type::Signed:
        if constexpr (std::is_signed_v<I>) {
          if (n->i < static_cast<std::int64_t>(std::numeric_limits<I>::min())) break;
          out = static_cast<I>(n->i);
          return {};
        }
        break;
      case Number::Type::Float:
        return std::unexpected(in.error(Error::invalid_type(n->describe(), name)));
    }
    return std::unexpected(in.error(Error::invalid_value(n->describe(), name)));
  }
};

template <>
struct Reader<bool> {
  template <class In>
  [[nodiscard]] static Result read(In in, bool& out) {
    auto k = in.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    if (*k != Kind::Bool) return std::unexpected(in.invalid_type("a boolean"));
    auto v = in.take_bool();
    if (!v) return std::unexpected(std::move(v.error()));
    out = *v;
    return {};
  }
};

template <>
struct Reader<std::string> {
  template <class In>
  [[nodiscard]] static Result read(In in, std::string& out) {
    auto k = in.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    if (*k != Kind::String) return std::unexpected(in.invalid_type("a string"));
    return in.take_string(out);
  }
};

template <>
struct Reader<boost::json::value> {
  template <class In>
  [[nodiscard]] static Result read(In in, boost::json::value& out) {
    return in.take_raw(out);
  }
};

// ---- containers -----------------------------------------------------------

template <class U>
struct Reader<std::vector<U>> {
  template <class In>
  [[nodiscard]] static Result read(In in, std::vector<U>& out) {
    auto k = in.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    if (*k != Kind::Array) return std::unexpected(in.invalid_type("a sequence"));
    out.clear();
    auto n = in.array(std::numeric_limits<std::size_t>::max(),
                      [&](std::size_t, auto element) -> Result {
                        if (!in.budget().make_room(out)) {
                          return std::unexpected(element.error(in.budget().exceeded()));
                        }
                        out.emplace_back();
                        return json::read(element, out.back());
                      });
    if (!n) return std::unexpected(std::move(n.error()));
    return {};
  }
};

template <class U>
struct Reader<std::optional<U>> {
  template <class In>
  [[nodiscard]] static Result read(In in, std::optional<U>& out) {
    auto k = in.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    if (*k == Kind::Null) {
      out.reset();
      return in.take_null();
    }
    out.emplace();
    return json::read(in, *out);
  }
};

template <class A, class B>
struct Reader<std::pair<A, B>> {
  template <class In>
  [[nodiscard]] static Result read(In in, std::pair<A, B>& out) {
    constexpr std::string_view expected = "a tuple of size 2";
    auto k = in.peek();
    if (!k) return std::unexpected(std::move(k.error()));
    if (*k != Kind::Array) return std::unexpected(in.invalid_type(expected));
    auto n = in.array(2, [&](std::size_t i, auto element) {
      return i == 0 ? json::read(element, out.first) : json::read(element, out.second);
    });
    if (!n) return std::unexpected(std::move(n.error()));
    if (*n < 2) return std::unexpected(in.error(Error::invalid_length(*n, expected)));
    return {};
  }
};

// ---- records --------------------------------------------------------------

template <class T>
concept HasJsonRead = requires(ValueCursor in, T& out) {
  { json_read(in, out) } -> std::same_as<Result>;
};

template <class T>
requires(HasTable<T> || HasJsonRead<T>) struct Reader<T> {
  template <class In>
  [[nodiscard]] static Result read(In in, T& out) {
    if constexpr (HasTable<T>) {
      return read_record(in, out, table_of<T>);
    } else {
      return json_read(in, out);
    }
  }
};

namespace detail {

template <class Table>
[[nodiscard]] std::string expected_text(const Table& t) {
  return fmt::format("{}{}", t.prefix, t.name);
}

template <class Table>
[[nodiscard]] std::string length_text(const Table& t) {
  if (!t.length.empty()) return std::string(t.length);
  return fmt::format("{}{} with {} elements", t.prefix, t.name, Table::size);
}

}  // namespace detail

template <class T, class Table, class In>
Result read_record(In in, T& out, const Table& table) {
  constexpr std::size_t N = Table::size;
  using Seq = std::make_index_sequence<N>;
  auto k = in.peek();
  if (!k) return std::unexpected(std::move(k.error()));

  if (*k == Kind::Object && table.forms != Forms::Array) {
    std::uint64_t seen = 0;
    auto r = in.object([&](std::string_view key, auto value) -> Result {
      Result result;
      const bool matched = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return ((key == std::get<I>(table.fields).key
                     ? (result = (seen >> I & 1)
                                     ? Result(std::unexpected(value.duplicate_field(key)))
                                     : (seen |= std::uint64_t{1} << I,
                                        json::read(value, out.*std::get<I>(table.fields).member)),
                        true)
                     : false) ||
                ...);
      }
      (Seq{});
      if (!matched) return value.skip();
      return result;
    });
    if (!r) return r;
    // After the closing brace: optional fields not met are absent, and the first
    // required field not met, in declaration order, is missing.
    Result missing;
    const auto check = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
      if (seen >> I & 1) return false;
      const auto& f = std::get<I>(table.fields);
      using M = std::remove_cvref_t<decltype(out.*f.member)>;
      if constexpr (is_optional_v<M>) {
        (out.*f.member).reset();
        return false;
      } else {
        missing = std::unexpected(in.error(Error::missing_field(f.key)));
        return true;
      }
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)(check(std::integral_constant<std::size_t, I>{}) || ...);
    }
    (Seq{});
    return missing;
  }

  if (*k == Kind::Array && table.forms != Forms::Object) {
    auto n = in.array(N, [&](std::size_t i, auto element) -> Result {
      Result result;
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((i == I ? (result = json::read(element, out.*std::get<I>(table.fields).member), true)
                       : false) ||
               ...);
      }
      (Seq{});
      return result;
    });
    if (!n) return std::unexpected(std::move(n.error()));
    if (*n < N)
      return std::unexpected(in.error(Error::invalid_length(*n, detail::length_text(table))));
    return {};
  }

  return std::unexpected(in.invalid_type(detail::expected_text(table)));
}

}  // namespace tolvik::json
