/*
 * Converts between bytes and Bitcoin-alphabet base58 text by long base conversion: encode
 * multiplies a least-significant-first digit vector by 256 per byte, and decode multiplies a byte
 * vector by 58 per digit. Leading zero bytes map one-to-one to leading '1' characters. decode and
 * decode_bounded share first_invalid, so both report the same first bad character.
 */
#include "platform/base58/base58.hpp"

#include <fmt/format.h>

#include <array>

#include "platform/core/debug.hpp"

namespace tolvik::base58 {
namespace {

// Every byte value: its digit, or -1 outside the alphabet (all of 0x80..0xff).
constexpr std::array<std::int8_t, 256> kDigits = [] {
  // Every entry starts at -1, so any byte the loop does not set reads as outside the alphabet,
  // including all of 0x80..0xff because the alphabet is ASCII.
  std::array<std::int8_t, 256> t{};
  t.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    t[static_cast<std::size_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return t;
}();

// One character as its debug text: 'O', '\'', '\\', '\n', '\u{1b}'.
std::string character_text(char c) {
  // A quote or backslash gets its backslash here, so inside the surrounding single quotes neither
  // ends the quoted character.
  if (c == '\'' || c == '\\') return {'\'', '\\', c, '\''};
  std::string out = "'";
  debug::append_escaped(out, std::string_view(&c, 1));
  out += '\'';
  return out;
}

static_assert(max_text_length(32) == 44);
static_assert(max_text_length(64) == 88);

// The first character outside the alphabet, if any.
std::optional<DecodeError> first_invalid(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (kDigits[c] >= 0) continue;
    const auto kind =
        c >= 0x80 ? DecodeError::Kind::NonAsciiCharacter : DecodeError::Kind::InvalidCharacter;
    return DecodeError{kind, text[i], i};
  }
  return std::nullopt;
}

}  // namespace

std::string DecodeError::message() const {
  if (kind == Kind::NonAsciiCharacter) {
    return fmt::format("provided string contained non-ascii character starting at byte {}", index);
  }
  return fmt::format("provided string contained invalid character {} at byte {}",
                     character_text(character), index);
}

std::string LengthError::message() const {
  if (!got) {
    return fmt::format("expected {} bytes, got more than {} (a text of {} characters)", expected,
                       expected, text_length);
  }
  return fmt::format("expected {} bytes, got {}", expected, *got);
}

std::string message(const ExactDecodeError& error) {
  return std::visit([](const auto& e) { return e.message(); }, error);
}

std::string encode(std::span<const std::uint8_t> bytes) {
  std::size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;

  // Base-58 digits, least significant first; log(256)/log(58) < 1.37.
  std::vector<std::uint8_t> digits;
  digits.reserve((bytes.size() - zeros) * 137 / 100 + 1);
  for (std::size_t i = zeros; i < bytes.size(); ++i) {
    // Multiplies the number so far by 256 and adds this byte: each digit takes d*256 plus the
    // carry, keeps the remainder mod 58 and passes the quotient on. For example, bytes {0x00,
    // 0x01} give zeros = 1 and digits [1], so the text is "12".
    std::uint32_t carry = bytes[i];
    for (auto& d : digits) {
      carry += static_cast<std::uint32_t>(d) << 8;
      d = static_cast<std::uint8_t>(carry % 58);
      carry /= 58;
    }
    while (carry > 0) {
      digits.push_back(static_cast<std::uint8_t>(carry % 58));
      carry /= 58;
    }
  }

  std::string out(zeros, '1');
  out.reserve(zeros + digits.size());
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += kAlphabet[*it];
  return out;
}

std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text) {
  if (auto invalid = first_invalid(text)) return std::unexpected(*invalid);
  std::size_t ones = 0;
  while (ones < text.size() && text[ones] == '1') ++ones;

  // Bytes of the number, least significant first; log(58)/log(256) < 0.74.
  std::vector<std::uint8_t> bytes;
  bytes.reserve((text.size() - ones) * 74 / 100 + 1);
  for (std::size_t i = ones; i < text.size(); ++i) {
    // Works the same way in reverse: the number so far is multiplied by 58 and the digit is added,
    // with bytes kept least significant first. For example, "12" gives ones = 1 and bytes [1], so
    // the result is {0x00, 0x01}.
    auto carry = static_cast<std::uint32_t>(kDigits[static_cast<unsigned char>(text[i])]);
    for (auto& b : bytes) {
      carry += static_cast<std::uint32_t>(b) * 58;
      b = static_cast<std::uint8_t>(carry & 0xff);
      carry >>= 8;
    }
    while (carry > 0) {
      bytes.push_back(static_cast<std::uint8_t>(carry & 0xff));
      carry >>= 8;
    }
  }

  std::vector<std::uint8_t> out(ones, 0);
  out.insert(out.end(), bytes.rbegin(), bytes.rend());
  return out;
}

namespace detail {

std::expected<std::vector<std::uint8_t>, ExactDecodeError> decode_bounded(std::string_view text,
                                                                          std::size_t n,
                                                                          std::size_t max_length) {
  // The character scan comes first, so that an over-long text with a bad
  // character gives the same error as a full decode would.
  if (auto invalid = first_invalid(text)) return std::unexpected(*invalid);
  // A text longer than max_length must decode to more than n bytes, so it is refused before the
  // quadratic decode runs, and its error has no got.
  if (text.size() > max_length) return std::unexpected(LengthError{n, std::nullopt, text.size()});
  auto bytes = decode(text);
  if (!bytes) return std::unexpected(bytes.error());
  // A text within the limit can still give the wrong count: for n = 32, "1" decodes to a single
  // zero byte and yields LengthError{32, 1, 1}.
  if (bytes->size() != n) return std::unexpected(LengthError{n, bytes->size(), text.size()});
  return std::move(*bytes);
}

}  // namespace detail

}  // namespace tolvik::base58
