#include "platform/base58/base58.hpp"

#include <fmt/format.h>

#include <array>

#include "platform/core/debug.hpp"

namespace tolvik::base58 {
namespace {

constexpr std::array<std::int8_t, 128> kDigits = [] {
  std::array<std::int8_t, 128> t{};
  t.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    t[static_cast<std::size_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return t;
}();

// One character as its debug text: 'O', '\'', '\\', '\n', '\u{1b}'.
std::string character_text(char c) {
  if (c == '\'' || c == '\\') return {'\'', '\\', c, '\''};
  std::string out = "'";
  debug::append_escaped(out, std::string_view(&c, 1));
  out += '\'';
  return out;
}

}  // namespace

std::string DecodeError::message() const {
  if (kind == Kind::NonAsciiCharacter) {
    return fmt::format("provided string contained non-ascii character starting at byte {}", index);
  }
  return fmt::format("provided string contained invalid character {} at byte {}",
                     character_text(character), index);
}

std::string encode(std::span<const std::uint8_t> bytes) {
  std::size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;

  // Base-58 digits, least significant first; log(256)/log(58) < 1.37.
  std::vector<std::uint8_t> digits;
  digits.reserve((bytes.size() - zeros) * 137 / 100 + 1);
  for (std::size_t i = zeros; i < bytes.size(); ++i) {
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
  std::size_t ones = 0;
  while (ones < text.size() && text[ones] == '1') ++ones;

  // Bytes of the number, least significant first; log(58)/log(256) < 0.74.
  std::vector<std::uint8_t> bytes;
  bytes.reserve((text.size() - ones) * 74 / 100 + 1);
  for (std::size_t i = ones; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80)
      return std::unexpected(DecodeError{DecodeError::Kind::NonAsciiCharacter, text[i], i});
    const std::int8_t digit = kDigits[c];
    if (digit < 0)
      return std::unexpected(DecodeError{DecodeError::Kind::InvalidCharacter, text[i], i});
    auto carry = static_cast<std::uint32_t>(digit);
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

}  // namespace tolvik::base58
