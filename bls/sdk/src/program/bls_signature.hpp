// A BLS signature: the 32-byte compressed form of a BN254 G1 point.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace orvane_program::bls {

// One byte; the debug text is the variant name.
enum class ParseBlsSignatureError : std::uint8_t {
  InvalidLength = 0,  // the byte sequence is not 32 bytes long
  Invalid = 1,
};

[[nodiscard]] std::string debug_text(ParseBlsSignatureError e);

struct BlsSignature {
  std::array<std::uint8_t, 32> bytes{};

  constexpr BlsSignature() = default;
  constexpr explicit BlsSignature(const std::array<std::uint8_t, 32>& b) noexcept : bytes(b) {}

  // Exactly 32 bytes give the signature; any other length InvalidLength.
  [[nodiscard]] static std::expected<BlsSignature, ParseBlsSignatureError> try_from(
      std::span<const std::uint8_t> bytes) noexcept;

  friend bool operator==(const BlsSignature&, const BlsSignature&) = default;
};

}  // namespace orvane_program::bls
