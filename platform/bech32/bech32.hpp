// Bech32 texts as BIP-173 defines them (the original checksum, not Bech32m):
// decoding, the 5-bit to 8-bit regrouping of the data part, and encoding.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::bech32 {

enum class DecodeError : std::uint8_t {
  InvalidLength,     // whole text not 8..90 characters
  InvalidCharacter,  // a character outside 33..126
  MixedCase,         // both lower- and upper-case letters
  MissingSeparator,  // no '1', or an empty human-readable part
  DataTooShort,      // fewer than 6 characters after the separator
  UnknownLetter,     // a data character outside the Bech32 alphabet
  Bech32mChecksum,   // the checksum is Bech32m's (BIP-350)
  InvalidChecksum,   // the checksum matches neither
  InvalidPadding,    // more than 4 leftover bits, or leftover bits not zero
};

// Fixed message of each error; never quotes the decoded text.
[[nodiscard]] std::string_view message(DecodeError e) noexcept;
inline std::string debug_text(DecodeError e) { return std::string(message(e)); }

struct Decoded {
  std::string hrp;                  // human-readable part, lower case
  std::vector<std::uint8_t> words;  // 5-bit values of the data part, checksum removed
};

// Decodes a BIP-173 text. An all-upper-case text is read as lower case; no
// blanks are trimmed. Returns an error on malformed input; never throws.
[[nodiscard]] std::expected<Decoded, DecodeError> decode(std::string_view text) noexcept;

// Regroups 5-bit values into bytes, first bit first. At most 4 bits may be
// left over and they must be zero, else InvalidPadding.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, DecodeError> words_to_bytes(
    std::span<const std::uint8_t> words) noexcept;

// The BIP-173 text of `bytes` under `hrp` (lower case, 1 to 83 printable
// characters, not checked): the bytes regrouped into 5-bit values, zero-padded,
// then the checksum.
[[nodiscard]] std::string encode(std::string_view hrp, std::span<const std::uint8_t> bytes);

}  // namespace tolvik::bech32
