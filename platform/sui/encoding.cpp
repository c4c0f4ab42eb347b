/*
 * Implements the text codecs and hash declared in encoding.hpp. Hex is done by hand; Base64 and
 * Blake2b go through libsodium, and base58 goes to the base58 module. Decoders report bad input as
 * nullopt or an error string instead of throwing.
 */
#include "platform/sui/encoding.hpp"

#include <sodium.h>

#include "platform/base58/base58.hpp"

namespace tolvik::sui {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Maps one hex digit of either case to 0..15. Any other character gives -1.
int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string to_hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const auto b : bytes) {
    // The high nibble is written first, so 0xA7 becomes "a7".
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 15]);
  }
  return out;
}

std::optional<Bytes> from_hex(std::string_view text) {
  // An odd length is refused before any decoding. An empty text decodes to an empty byte vector.
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = hex_value(text[2 * i]);
    const int lo = hex_value(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For example, "7F" gives 7 << 4 | 15 = 0x7f.
    out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return out;
}

std::string to_base64(std::span<const std::uint8_t> bytes) {
  // sodium_base64_encoded_len counts the terminating NUL, so the string starts one character
  // longer and is trimmed below.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

std::optional<Bytes> from_base64(std::string_view text) {
  // The capacity text/4*3 + 3 always covers the decoded size. For example, 8 characters give room
  // for 9 bytes, and at most 6 are written. `end` must reach the end of the text, so trailing
  // characters make the whole decode fail.
  Bytes out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::string to_base58(std::span<const std::uint8_t> bytes) { return base58::encode(bytes); }

std::expected<Digest32, std::string> digest_from_base58(std::string_view text) {
  auto d = base58::decode_exact<32>(text);
  if (!d) return std::unexpected(base58::message(d.error()));
  return *d;
}

Digest32 blake2b256(std::span<const std::uint8_t> data) noexcept { return blake2b256(data, {}); }

Digest32 blake2b256(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) noexcept {
  Digest32 out{};
  crypto_generichash_state st;
  // An unkeyed hash (null key, length 0) with a 32-byte output. Updating with a and then b hashes
  // their concatenation, so the one-argument form equals hashing data followed by nothing.
  crypto_generichash_init(&st, nullptr, 0, out.size());
  crypto_generichash_update(&st, a.data(), a.size());
  crypto_generichash_update(&st, b.data(), b.size());
  crypto_generichash_final(&st, out.data(), out.size());
  return out;
}

}  // namespace tolvik::sui
