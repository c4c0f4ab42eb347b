// Field tables: every record of the system is declared once as a table and read
// by the one generic reader (read.hpp).
//
// A record opts in with a constexpr function found by argument-dependent lookup
// in its own namespace:
//
//   struct EpochInfo { std::uint64_t epoch; ...; std::optional<std::uint64_t> transaction_count; };
//   constexpr auto json_table(const EpochInfo*) {
//     using tolvik::json::field;
//     return tolvik::json::record<EpochInfo>("EpochInfo",
//         field("epoch", &EpochInfo::epoch), ...,
//         field("transactionCount", &EpochInfo::transaction_count));
//   }
//
// Fields are listed in declaration order, which is also the order of the array
// form and of the missing-field check. A field whose member is a std::optional
// is optional (absent when missing or null); every other field is required.
//
// Texts in errors: the expected text "struct EpochInfo" and the length text
// "struct EpochInfo with 6 elements". `expecting` replaces the words before the
// count ("tuple variant UiAccountData::Binary"), `length_text` the whole length
// text ("a tuple of size 2"), and `accepting` limits the forms (a struct variant
// accepts only the object form).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

namespace tolvik::json {

template <class T, class M>
struct Field {
  std::string_view key;
  M T::*member;
};

template <class T, class M>
[[nodiscard]] constexpr Field<T, M> field(std::string_view key, M T::*member) noexcept {
  return {key, member};
}

enum class Forms : std::uint8_t { ObjectOrArray, Object, Array };

template <class T, class... Fs>
struct RecordTable {
  using Type = T;
  static constexpr std::size_t size = sizeof...(Fs);
  static_assert(size <= 64, "a record table holds at most 64 fields");

  std::string_view prefix;  // "struct "
  std::string_view name;    // "EpochInfo"
  std::string_view length;  // empty: "<prefix><name> with <size> elements"
  Forms forms = Forms::ObjectOrArray;
  std::tuple<Fs...> fields;

  [[nodiscard]] constexpr RecordTable expecting(std::string_view whole) const noexcept {
    RecordTable t = *this;
    t.prefix = {};
    t.name = whole;
    return t;
  }
  [[nodiscard]] constexpr RecordTable length_text(std::string_view whole) const noexcept {
    RecordTable t = *this;
    t.length = whole;
    return t;
  }
  [[nodiscard]] constexpr RecordTable accepting(Forms f) const noexcept {
    RecordTable t = *this;
    t.forms = f;
    return t;
  }
};

template <class T, class... Ms>
[[nodiscard]] constexpr RecordTable<T, Field<T, Ms>...> record(std::string_view name,
                                                               Field<T, Ms>... fields) noexcept {
  return {"struct ", name, {}, Forms::ObjectOrArray, {fields...}};
}

template <class M>
inline constexpr bool is_optional_v = false;
template <class U>
inline constexpr bool is_optional_v<std::optional<U>> = true;

template <class T>
concept HasTable = requires {
  json_table(static_cast<const T*>(nullptr));
};

template <HasTable T>
inline constexpr auto table_of = json_table(static_cast<const T*>(nullptr));

}  // namespace tolvik::json
