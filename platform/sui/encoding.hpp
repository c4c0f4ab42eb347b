// Text encodings and the hash that Sui uses: lower-case hex, standard Base64
// with padding, base58 with the Bitcoin alphabet, and Blake2b-256.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::sui {

using Bytes = std::vector<std::uint8_t>;
using Digest32 = std::array<std::uint8_t, 32>;

// Lower-case hex of `bytes`, no prefix.
[[nodiscard]] std::string to_hex(std::span<const std::uint8_t> bytes);
// Hex digits of either case, even count, no prefix; nullopt otherwise.
[[nodiscard]] std::optional<Bytes> from_hex(std::string_view text);

// Standard alphabet, '=' padding.
[[nodiscard]] std::string to_base64(std::span<const std::uint8_t> bytes);
// Standard alphabet with padding required; nullopt for anything else.
[[nodiscard]] std::optional<Bytes> from_base64(std::string_view text);

// Bitcoin alphabet, no checksum (platform/base58).
[[nodiscard]] std::string to_base58(std::span<const std::uint8_t> bytes);
// A digest (of an object or a transaction) from its base58 text: exactly 32
// bytes. A text too long for 32 bytes is refused before it is decoded. The
// error is the codec's message or names the wrong length.
[[nodiscard]] std::expected<Digest32, std::string> digest_from_base58(std::string_view text);

// BLAKE2b with a 32-byte output set in the parameter block (not BLAKE2b-512 cut short).
[[nodiscard]] Digest32 blake2b256(std::span<const std::uint8_t> data) noexcept;
[[nodiscard]] Digest32 blake2b256(std::span<const std::uint8_t> a,
                                  std::span<const std::uint8_t> b) noexcept;

}  // namespace tolvik::sui
