// Base58 with the Bitcoin alphabet, without checksum: the text form of keys,
// signatures, hashes and transaction digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::base58 {

inline constexpr std::string_view kAlphabet =
    "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// Why a text is not base58. `index` is the byte offset of the offending
// character in the input text.
struct DecodeError {
  enum class Kind : std::uint8_t {
    InvalidCharacter,   // an ASCII character outside the alphabet
    NonAsciiCharacter,  // a byte >= 0x80 (the start of a multi-byte UTF-8 character)
  };
  Kind kind;
  char character;  // the offending byte as found
  std::size_t index;

  // "provided string contained invalid character 'O' at byte 3" (the character
  // as a debug text: '\u{1b}', '\n', '\'') or
  // "provided string contained non-ascii character starting at byte 3".
  [[nodiscard]] std::string message() const;
  friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

// Encodes `bytes`: each leading zero byte becomes one '1', the rest is the
// big-endian number in base 58. The empty input gives the empty text.
[[nodiscard]] std::string encode(std::span<const std::uint8_t> bytes);

// Decodes `text`: each leading '1' becomes one zero byte. Returns the first
// character outside the alphabet as an error; never throws on bad input.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text);

}  // namespace tolvik::base58
