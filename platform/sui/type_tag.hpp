// Move type tags: parsing from Move's type syntax and their BCS form.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sui/bcs.hpp"
#include "platform/sui/object_id.hpp"

namespace tolvik::sui {

struct TypeTag {
  // Values are the BCS variant indexes.
  enum class Kind : std::uint8_t {
    Bool = 0,
    U8 = 1,
    U64 = 2,
    U128 = 3,
    Address = 4,
    Signer = 5,
    Vector = 6,
    Struct = 7,
    U16 = 8,
    U32 = 9,
    U256 = 10,
  };
  Kind kind = Kind::Bool;
  std::vector<TypeTag> params;  // Vector: its element type; Struct: its type parameters
  ObjectId address;             // Struct only
  std::string module;           // Struct only
  std::string name;             // Struct only

  friend bool operator==(const TypeTag&, const TypeTag&) = default;
};

// Parses `bool u8 u16 u32 u64 u128 u256 address signer`, `vector<T>` and
// `0x<1..64 hex>::module::Name` with an optional non-empty `<T1, T2, ...>`.
// Identifiers: a letter then letters, digits and '_'; or '_' then at least one
// of those. Blanks between tokens are skipped, as Move's own parser does; a
// blank inside a token splits it. Returns the error text on failure; never throws.
[[nodiscard]] std::expected<TypeTag, std::string> parse_type_tag(std::string_view text);

// Move syntax with addresses as "0x" + 64 lower-case digits.
[[nodiscard]] std::string to_string(const TypeTag& t);

void write_bcs(bcs::Writer& w, const TypeTag& t);
// Fails the reader on an unknown variant or nesting deeper than the parser allows.
[[nodiscard]] TypeTag read_type_tag(bcs::Reader& r);

}  // namespace tolvik::sui
