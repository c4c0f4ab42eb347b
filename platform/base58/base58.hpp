// Base58 with the Bitcoin alphabet, without checksum: the text form of keys,
// signatures, hashes and transaction digests.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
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
// Quadratic in the text's length: decode text from outside with `decode_exact`.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text);

// The length of the longest text that decodes to `n` bytes: the encoding of
// `n` bytes 0xff (44 for 32 bytes, 88 for 64). Every longer text decodes to
// more than `n` bytes.
[[nodiscard]] constexpr std::size_t max_text_length(std::size_t n) {
  std::vector<std::uint8_t> digits;  // least significant first
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t carry = 0xff;
    for (auto& d : digits) {
      carry += static_cast<std::uint32_t>(d) << 8;
      d = static_cast<std::uint8_t>(carry % 58);
      carry /= 58;
    }
    for (; carry > 0; carry /= 58) digits.push_back(static_cast<std::uint8_t>(carry % 58));
  }
  return digits.size();
}

// A text of alphabet characters that does not decode to the wanted number of bytes.
struct LengthError {
  std::size_t expected;  // bytes wanted
  // Bytes the text decodes to; absent when the text is longer than
  // max_text_length(expected) and was refused without being decoded.
  std::optional<std::size_t> got;
  std::size_t text_length;  // characters of the text

  // "expected 64 bytes, got 65", or for a text refused by its length alone
  // "expected 64 bytes, got more than 64 (a text of 1000000 characters)".
  [[nodiscard]] std::string message() const;
  friend bool operator==(const LengthError&, const LengthError&) = default;
};

using ExactDecodeError = std::variant<DecodeError, LengthError>;

// The message of either error.
[[nodiscard]] std::string message(const ExactDecodeError& error);

namespace detail {
[[nodiscard]] std::expected<std::vector<std::uint8_t>, ExactDecodeError> decode_bounded(
    std::string_view text, std::size_t n, std::size_t max_length);
}  // namespace detail

// Decodes a text that must give exactly N bytes, in time linear in the text's
// length whatever it is. The error is the one `decode` followed by a length
// check gives: the first character outside the alphabet, wherever it stands,
// else the wrong length; only a text too long for N bytes is not decoded, so
// its LengthError has no `got`. Never throws on bad input; nothing partly filled
// survives.
template <std::size_t N>
[[nodiscard]] std::expected<std::array<std::uint8_t, N>, ExactDecodeError> decode_exact(
    std::string_view text) {
  static constexpr std::size_t kMaxLength = max_text_length(N);
  auto bytes = detail::decode_bounded(text, N, kMaxLength);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  std::array<std::uint8_t, N> out{};
  std::copy(bytes->begin(), bytes->end(), out.begin());
  return out;
}

}  // namespace tolvik::base58
