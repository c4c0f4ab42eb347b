// The keeper's Sui key pair: decoded from Sui's Bech32 private-key text, its
// public key, its Sui address and its signatures.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/bech32/bech32.hpp"
#include "platform/sui/object_id.hpp"

namespace tolvik::sui {

// The scheme byte that leads a key text's payload, a serialized signature and
// the hashed bytes of an address.
enum class SignatureScheme : std::uint8_t { Ed25519 = 0, Secp256k1 = 1, Secp256r1 = 2 };
[[nodiscard]] std::string_view name(SignatureScheme s) noexcept;
// Public key length of a scheme: 32 for Ed25519, 33 (SEC1 compressed) for the others.
[[nodiscard]] std::size_t public_key_length(SignatureScheme s) noexcept;

// Why a key text did not decode. Its message never contains any part of the text.
struct KeyError {
  enum class Kind : std::uint8_t {
    Bech32,            // not a BIP-173 text; `bech32` tells why
    WrongPrefix,       // human-readable part is not "suiprivkey"
    WrongLength,       // payload is not 33 bytes
    UnknownScheme,     // scheme byte not 0, 1 or 2
    SecretOutOfRange,  // secp secret not in 1..n-1
  };
  Kind kind;
  bech32::DecodeError bech32 = bech32::DecodeError::InvalidChecksum;

  // "invalid Sui private key: <reason>"
  [[nodiscard]] std::string message() const;
};

using Signature = std::array<std::uint8_t, 64>;

class KeyPair {
 public:
  // Decodes "suiprivkey1..." (BIP-173 checksum, not Bech32m; all-upper-case
  // accepted; nothing trimmed): payload = scheme byte || 32-byte secret.
  [[nodiscard]] static std::expected<KeyPair, KeyError> from_sui_private_key(
      std::string_view text) noexcept;
  // Any 32 bytes are an Ed25519 seed; a secp secret, read big-endian, must be in 1..n-1.
  [[nodiscard]] static std::expected<KeyPair, KeyError> from_secret(
      SignatureScheme scheme, std::span<const std::uint8_t, 32> secret) noexcept;

  KeyPair(const KeyPair&) = default;
  KeyPair& operator=(const KeyPair&) = default;
  ~KeyPair();

  [[nodiscard]] SignatureScheme scheme() const noexcept { return scheme_; }
  // 32 bytes (Ed25519) or 33 bytes (SEC1 compressed).
  [[nodiscard]] std::span<const std::uint8_t> public_key() const noexcept {
    return {public_.data(), public_key_length(scheme_)};
  }
  // Blake2b-256(scheme byte || public key).
  [[nodiscard]] SuiAddress address() const noexcept;

  // Ed25519 (RFC 8032) over `message` itself; secp256k1 and secp256r1: ECDSA
  // over SHA-256(message) with an RFC 6979 nonce and s <= n/2, as r || s big-endian.
  [[nodiscard]] Signature sign(std::span<const std::uint8_t> message) const noexcept;

 private:
  KeyPair() = default;
  SignatureScheme scheme_ = SignatureScheme::Ed25519;
  std::array<std::uint8_t, 32> secret_{};
  std::array<std::uint8_t, 33> public_{};
};

// Never prints the secret.
[[nodiscard]] std::string debug_text(const KeyPair& k);

// Address of a public key under a scheme.
[[nodiscard]] SuiAddress address_of(SignatureScheme scheme,
                                    std::span<const std::uint8_t> public_key) noexcept;

// Checks a signature made by `KeyPair::sign`. For ECDSA a high s is refused.
[[nodiscard]] bool verify(SignatureScheme scheme, std::span<const std::uint8_t> public_key,
                          std::span<const std::uint8_t> message,
                          std::span<const std::uint8_t, 64> signature) noexcept;

}  // namespace tolvik::sui
