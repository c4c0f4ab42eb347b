// ECDSA on secp256k1 (libsecp256k1) and secp256r1 (OpenSSL), for keys.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tolvik::sui::ecdsa {

enum class Curve : std::uint8_t { K1, R1 };

// SEC1 compressed public key of `secret`; nullopt when the secret is not in 1..n-1.
[[nodiscard]] std::optional<std::array<std::uint8_t, 33>> public_key(
    Curve curve, std::span<const std::uint8_t, 32> secret) noexcept;

// r || s over the 32-byte `hash`, RFC 6979 nonce (HMAC-SHA256), s <= n/2.
// Precondition: `secret` was accepted by `public_key`.
[[nodiscard]] std::array<std::uint8_t, 64> sign(Curve curve,
                                                std::span<const std::uint8_t, 32> secret,
                                                std::span<const std::uint8_t, 32> hash) noexcept;

// False for a bad key, r or s out of range, s > n/2 or a wrong signature.
[[nodiscard]] bool verify(Curve curve, std::span<const std::uint8_t> public_key,
                          std::span<const std::uint8_t, 32> hash,
                          std::span<const std::uint8_t, 64> signature) noexcept;

}  // namespace tolvik::sui::ecdsa
