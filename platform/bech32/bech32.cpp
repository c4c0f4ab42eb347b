/*
 * Implements the BIP-173 Bech32 checksum and the regrouping between 8-bit bytes and 5-bit words.
 * decode and encode both start the checksum with polymod_of_hrp and then feed one 5-bit value per
 * data character through polymod_step. decode accepts only a final residue equal to kBech32Const
 * and reports the Bech32m constant as its own error. Callers run words_to_bytes on Decoded::words
 * as a separate step, while encode does the opposite regrouping inline.
 */
#include "platform/bech32/bech32.hpp"

#include <array>

namespace tolvik::bech32 {
namespace {

constexpr std::string_view kAlphabet = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr std::uint32_t kBech32Const = 1;
constexpr std::uint32_t kBech32mConst = 0x2bc830a3;

constexpr std::array<std::int8_t, 128> make_reverse() {
  std::array<std::int8_t, 128> r{};
  for (auto& v : r) v = -1;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    r[static_cast<std::size_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return r;
}
constexpr auto kReverse = make_reverse();

std::uint32_t polymod_step(std::uint32_t chk, std::uint8_t value) noexcept {
  constexpr std::array<std::uint32_t, 5> gen = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd,
                                                0x2a1462b3};
  const std::uint32_t top = chk >> 25;
  chk = ((chk & 0x1ffffff) << 5) ^ value;
  for (std::size_t i = 0; i < gen.size(); ++i) {
    if ((top >> i) & 1) chk ^= gen[i];
  }
  return chk;
}

// The checksum state after the human-readable part, as both directions begin.
std::uint32_t polymod_of_hrp(std::string_view hrp) noexcept {
  std::uint32_t chk = 1;
  // The hrp is fed as each character's high bits, then a zero, then each character's low five
  // bits, so the checksum covers the whole human-readable part.
  for (const char c : hrp) chk = polymod_step(chk, static_cast<std::uint8_t>(c >> 5));
  chk = polymod_step(chk, 0);
  for (const char c : hrp) chk = polymod_step(chk, static_cast<std::uint8_t>(c & 31));
  return chk;
}

char to_lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view message(DecodeError e) noexcept {
  switch (e) {
    case DecodeError::InvalidLength:
      return "invalid string length, expected 8..90 characters";
    case DecodeError::InvalidCharacter:
      return "invalid character";
    case DecodeError::MixedCase:
      return "mixed-case string not allowed";
    case DecodeError::MissingSeparator:
      return "missing separator or empty human-readable part";
    case DecodeError::DataTooShort:
      return "data part shorter than the checksum";
    case DecodeError::UnknownLetter:
      return "character outside the Bech32 alphabet";
    case DecodeError::Bech32mChecksum:
      return "Bech32m checksum where Bech32 is required";
    case DecodeError::InvalidChecksum:
      return "invalid checksum";
    case DecodeError::InvalidPadding:
      return "non-zero or excess padding bits";
  }
  return "invalid Bech32 text";
}

std::expected<Decoded, DecodeError> decode(std::string_view text) noexcept {
  if (text.size() < 8 || text.size() > 90) return std::unexpected(DecodeError::InvalidLength);
  bool lower = false;
  bool upper = false;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Limiting every character to 33..126 here also keeps the later kReverse lookup inside its 128
    // entries.
    if (u < 33 || u > 126) return std::unexpected(DecodeError::InvalidCharacter);
    lower = lower || (c >= 'a' && c <= 'z');
    upper = upper || (c >= 'A' && c <= 'Z');
  }
  if (lower && upper) return std::unexpected(DecodeError::MixedCase);

  // The last '1' is taken as the separator because the human-readable part may itself contain '1';
  // a separator at position 0 would leave that part empty.
  const auto sep = text.rfind('1');
  if (sep == std::string_view::npos || sep == 0) {
    return std::unexpected(DecodeError::MissingSeparator);
  }
  if (text.size() - sep - 1 < 6) return std::unexpected(DecodeError::DataTooShort);

  Decoded out;
  out.hrp.reserve(sep);
  for (std::size_t i = 0; i < sep; ++i) out.hrp.push_back(to_lower(text[i]));

  std::vector<std::uint8_t> data;
  data.reserve(text.size() - sep - 1);
  for (std::size_t i = sep + 1; i < text.size(); ++i) {
    const auto v = kReverse[static_cast<unsigned char>(to_lower(text[i]))];
    if (v < 0) return std::unexpected(DecodeError::UnknownLetter);
    data.push_back(static_cast<std::uint8_t>(v));
  }

  std::uint32_t chk = polymod_of_hrp(out.hrp);
  for (const auto v : data) chk = polymod_step(chk, v);
  // Running the checksum over hrp, data and checksum words leaves the residue 1 for Bech32; the
  // Bech32m constant gets a separate error so callers can tell the two apart.
  if (chk == kBech32mConst) return std::unexpected(DecodeError::Bech32mChecksum);
  if (chk != kBech32Const) return std::unexpected(DecodeError::InvalidChecksum);

  // The last six words are the checksum, and the DataTooShort check guarantees at least six are
  // present.
  data.resize(data.size() - 6);
  out.words = std::move(data);
  return out;
}

std::expected<std::vector<std::uint8_t>, DecodeError> words_to_bytes(
    std::span<const std::uint8_t> words) noexcept {
  std::vector<std::uint8_t> out;
  out.reserve(words.size() * 5 / 8);
  std::uint32_t acc = 0;
  unsigned bits = 0;
  for (const auto w : words) {
    if (w > 31) return std::unexpected(DecodeError::UnknownLetter);
    // Only 12 bits are kept, since at most 7 bits remain pending after a byte is taken, plus 5 new
    // ones. For example, 8 words give 40 bits, which make five bytes with nothing left over.
    acc = ((acc << 5) | w) & 0xfff;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  // Leftover bits are accepted only when there are at most 4 of them and all are zero, which is
  // what encode's padding produces.
  if (bits > 4 || (acc & ((1u << bits) - 1)) != 0) {
    return std::unexpected(DecodeError::InvalidPadding);
  }
  return out;
}

std::string encode(std::string_view hrp, std::span<const std::uint8_t> bytes) {
  std::string out(hrp);
  out += '1';
  std::uint32_t chk = polymod_of_hrp(hrp);
  const auto put = [&](std::uint32_t word) {
    out += kAlphabet[word];
    chk = polymod_step(chk, static_cast<std::uint8_t>(word));
  };
  std::uint32_t acc = 0;
  unsigned bits = 0;
  for (const auto b : bytes) {
    acc = ((acc << 8) | b) & 0xfff;
    // Takes five bits at a time from the top of the pending bits. For example, one byte 0xff
    // yields the word 31 with 3 bits left, and the padding step below turns those into 28.
    for (bits += 8; bits >= 5; bits -= 5) put((acc >> (bits - 5)) & 31);
  }
  if (bits > 0) put((acc << (5 - bits)) & 31);
  // Six zero steps make room for the checksum, and the XOR with kBech32Const makes decode's
  // residue come out as 1. The 30-bit checksum is then written as six words, most significant
  // first.
  for (int i = 0; i < 6; ++i) chk = polymod_step(chk, 0);
  chk ^= kBech32Const;
  for (int i = 0; i < 6; ++i) out += kAlphabet[(chk >> (5 * (5 - i))) & 31];
  return out;
}

}  // namespace tolvik::bech32
