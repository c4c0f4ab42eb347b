/*
 * Turns Sui's Bech32 private-key text into a scheme and a 32-byte secret, derives the public key
 * (libsodium for Ed25519, the ecdsa module for the secp curves), and signs and verifies messages.
 * Secret material is zeroed with sodium_memzero once used: the decoded words, the payload,
 * libsodium's expanded key, and a KeyPair's secret in its destructor.
 */
#include "platform/sui/keys.hpp"

#include <openssl/sha.h>
#include <sodium.h>

#include "platform/core/debug.hpp"
#include "platform/sui/ecdsa.hpp"
#include "platform/sui/encoding.hpp"

namespace tolvik::sui {
namespace {

constexpr std::string_view kHrp = "suiprivkey";

// Maps Secp256k1 to K1 and every other value, Ed25519 included, to R1, so it is only called on
// paths that have already branched away from Ed25519.
ecdsa::Curve curve_of(SignatureScheme s) noexcept {
  return s == SignatureScheme::Secp256k1 ? ecdsa::Curve::K1 : ecdsa::Curve::R1;
}

// ECDSA signing and verification take this digest of the message, while Ed25519 works on the
// message itself.
std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> data) noexcept {
  std::array<std::uint8_t, 32> out{};
  SHA256(data.data(), data.size(), out.data());
  return out;
}

}  // namespace

std::string_view name(SignatureScheme s) noexcept {
  switch (s) {
    case SignatureScheme::Ed25519:
      return "ED25519";
    case SignatureScheme::Secp256k1:
      return "Secp256k1";
    case SignatureScheme::Secp256r1:
      return "Secp256r1";
  }
  return "unknown";
}

std::size_t public_key_length(SignatureScheme s) noexcept {
  return s == SignatureScheme::Ed25519 ? 32 : 33;
}

std::string KeyError::message() const {
  std::string out = "invalid Sui private key: ";
  switch (kind) {
    case Kind::Bech32:
      out += bech32::message(bech32);
      break;
    case Kind::WrongPrefix:
      out += "human-readable part is not suiprivkey";
      break;
    case Kind::WrongLength:
      out += "payload is not 33 bytes";
      break;
    case Kind::UnknownScheme:
      out += "unknown signature scheme flag";
      break;
    case Kind::SecretOutOfRange:
      out += "secret scalar out of range 1..n-1";
      break;
  }
  return out;
}

std::expected<KeyPair, KeyError> KeyPair::from_sui_private_key(std::string_view text) noexcept {
  auto decoded = bech32::decode(text);
  if (!decoded) return std::unexpected(KeyError{KeyError::Kind::Bech32, decoded.error()});
  if (decoded->hrp != kHrp) return std::unexpected(KeyError{KeyError::Kind::WrongPrefix});
  auto payload = bech32::words_to_bytes(decoded->words);
  // The 5-bit words carry the secret too, so they are zeroed right after conversion, whether it
  // succeeded or not.
  sodium_memzero(decoded->words.data(), decoded->words.size());
  if (!payload) return std::unexpected(KeyError{KeyError::Kind::Bech32, payload.error()});
  // Zeroes the payload on every return below, the error returns included, after from_secret has
  // copied the secret out of it.
  struct Wipe {
    std::vector<std::uint8_t>& v;
    ~Wipe() { sodium_memzero(v.data(), v.size()); }
  } wipe{*payload};
  if (payload->size() != 33) return std::unexpected(KeyError{KeyError::Kind::WrongLength});
  if ((*payload)[0] > 2) return std::unexpected(KeyError{KeyError::Kind::UnknownScheme});
  return from_secret(static_cast<SignatureScheme>((*payload)[0]),
                     std::span<const std::uint8_t, 32>(payload->data() + 1, 32));
}

std::expected<KeyPair, KeyError> KeyPair::from_secret(
    SignatureScheme scheme, std::span<const std::uint8_t, 32> secret) noexcept {
  KeyPair k;
  k.scheme_ = scheme;
  std::copy(secret.begin(), secret.end(), k.secret_.begin());
  if (scheme == SignatureScheme::Ed25519) {
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk{};
    // libsodium expands the seed into a 64-byte secret key and a public key written into the first
    // 32 bytes of public_; sign rebuilds the expanded key.
    crypto_sign_seed_keypair(k.public_.data(), sk.data(), k.secret_.data());
    sodium_memzero(sk.data(), sk.size());
  } else {
    const auto pk = ecdsa::public_key(curve_of(scheme), k.secret_);
    // On failure k is destroyed on return, and its destructor zeroes the copied secret.
    if (!pk) return std::unexpected(KeyError{KeyError::Kind::SecretOutOfRange});
    k.public_ = *pk;
  }
  return k;
}

KeyPair::~KeyPair() { sodium_memzero(secret_.data(), secret_.size()); }

SuiAddress KeyPair::address() const noexcept { return address_of(scheme_, public_key()); }

Signature KeyPair::sign(std::span<const std::uint8_t> message) const noexcept {
  Signature sig{};
  if (scheme_ == SignatureScheme::Ed25519) {
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> sk{};
    // The expanded secret key is rebuilt from the stored seed on each call and zeroed before
    // returning.
    crypto_sign_seed_keypair(pk.data(), sk.data(), secret_.data());
    crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), sk.data());
    sodium_memzero(sk.data(), sk.size());
    return sig;
  }
  return ecdsa::sign(curve_of(scheme_), secret_, sha256(message));
}

std::string debug_text(const KeyPair& k) {
  return debug::Record("KeyPair")
      .raw("scheme", name(k.scheme()))
      .field("public_key", to_hex(k.public_key()))
      .finish();
}

SuiAddress address_of(SignatureScheme scheme, std::span<const std::uint8_t> public_key) noexcept {
  // The scheme byte is hashed ahead of the key, so equal key bytes under two schemes give
  // different addresses.
  const std::uint8_t flag = static_cast<std::uint8_t>(scheme);
  SuiAddress a;
  a.bytes = blake2b256(std::span<const std::uint8_t>(&flag, 1), public_key);
  return a;
}

bool verify(SignatureScheme scheme, std::span<const std::uint8_t> public_key,
            std::span<const std::uint8_t> message,
            std::span<const std::uint8_t, 64> signature) noexcept {
  // Ed25519 checks the key length here because libsodium reads 32 bytes from the pointer; the secp
  // path passes the key as given.
  if (scheme == SignatureScheme::Ed25519) {
    return public_key.size() == 32 &&
           crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                       public_key.data()) == 0;
  }
  return ecdsa::verify(curve_of(scheme), public_key, sha256(message), signature);
}

}  // namespace tolvik::sui
