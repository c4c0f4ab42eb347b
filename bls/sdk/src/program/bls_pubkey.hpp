// A BLS public key: the 64-byte compressed form of a BN254 G2 point.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orvane_program::bls {

struct BlsPubkey {
  std::array<std::uint8_t, 64> bytes{};

  constexpr BlsPubkey() = default;
  constexpr explicit BlsPubkey(const std::array<std::uint8_t, 64>& b) noexcept : bytes(b) {}

  // The base58 text (Bitcoin alphabet, no checksum) of the 64 bytes.
  [[nodiscard]] std::string display() const;

  friend bool operator==(const BlsPubkey&, const BlsPubkey&) = default;
};

// The debug text is the display text.
[[nodiscard]] std::string debug_text(const BlsPubkey& key);

}  // namespace orvane_program::bls
