/*
 * Parses and holds a secp256k1 secret key, derives its public key and address with libsecp256k1,
 * and wipes key bytes with OPENSSL_cleanse whenever they are dropped: rejected input, moved-from
 * keys and destruction. from_hex is the only shown way to make a key, and it builds one only from
 * bytes that passed secp256k1_ec_seckey_verify. public_key needs the lazily made, randomized
 * context; address hashes the public key.
 */
#include "platform/evm/secret_key.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <secp256k1.h>

#include <cassert>
#include <cstring>

#include "platform/evm/keccak.hpp"

namespace tolvik::evm {

namespace {

// One context for the process, made on first use. Key generation needs a
// context with its generator tables, which the static context lacks.
const secp256k1_context* context() noexcept {
  // The static local is initialized once even under concurrent first calls; the context is never
  // destroyed.
  static secp256k1_context* const ctx = [] {
    secp256k1_context* c = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    // Blinding guards against timing side channels; without entropy the
    // context still computes correctly, so a failed draw is not an error.
    std::array<unsigned char, 32> seed{};
    if (RAND_bytes(seed.data(), static_cast<int>(seed.size())) == 1) {
      [[maybe_unused]] const int blinded = secp256k1_context_randomize(c, seed.data());
    }
    OPENSSL_cleanse(seed.data(), seed.size());
    return c;
  }();
  return ctx;
}

int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const char* display(SecretKeyError error) noexcept {
  switch (error) {
    case SecretKeyError::Length:
      return "expected exactly 64 hex digits without a prefix";
    case SecretKeyError::NotHex:
      return "not a hex digit in the key";
    case SecretKeyError::OutOfRange:
      return "not a valid secp256k1 secret key (zero or not below the group order)";
  }
  return "invalid secret key";
}

std::expected<SecretKey, SecretKeyError> SecretKey::from_hex(std::string_view text) noexcept {
  if (text.size() != 64) return std::unexpected(SecretKeyError::Length);
  std::array<std::uint8_t, 32> bytes{};
  bool all_hex = true;
  // All 64 characters are decoded before any verdict; masking with 0xf keeps a -1 from a bad digit
  // inside its own four bits.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int hi = hex_value(text[2 * i]);
    const int lo = hex_value(text[2 * i + 1]);
    all_hex = all_hex && hi >= 0 && lo >= 0;
    bytes[i] = static_cast<std::uint8_t>(((hi & 0xf) << 4) | (lo & 0xf));
  }
  // NotHex unless every digit was valid, then OutOfRange if verification fails; verification uses
  // the static context, which needs no generator tables.
  SecretKeyError error = SecretKeyError::NotHex;
  if (all_hex) {
    if (secp256k1_ec_seckey_verify(secp256k1_context_static, bytes.data()) == 1) {
      SecretKey key(bytes);
      OPENSSL_cleanse(bytes.data(), bytes.size());
      return key;
    }
    error = SecretKeyError::OutOfRange;
  }
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return std::unexpected(error);
}

SecretKey::SecretKey(SecretKey&& other) noexcept : bytes_(other.bytes_) {
  OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
}

SecretKey& SecretKey::operator=(SecretKey&& other) noexcept {
  // Without the self-check, wiping the source would erase this key's own bytes.
  if (this != &other) {
    bytes_ = other.bytes_;
    OPENSSL_cleanse(other.bytes_.data(), other.bytes_.size());
  }
  return *this;
}

SecretKey::~SecretKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

PublicKey SecretKey::public_key() const noexcept {
  secp256k1_pubkey point;
  // The key was verified on construction; a moved-from key (all zero) is a caller bug.
  [[maybe_unused]] const int created = secp256k1_ec_pubkey_create(context(), &point, bytes_.data());
  assert(created == 1);
  PublicKey out{};
  std::size_t length = out.size();
  // Uncompressed serialization writes 65 bytes: 0x04, then X and Y.
  secp256k1_ec_pubkey_serialize(secp256k1_context_static, out.data(), &length, &point,
                                SECP256K1_EC_UNCOMPRESSED);
  assert(length == out.size());
  return out;
}

Address SecretKey::address() const noexcept { return address_of(public_key()); }

Address address_of(const PublicKey& key) noexcept {
  // subspan<1> skips the 0x04 prefix so only X and Y are hashed; the address is the digest's last
  // 20 bytes, from offset 12.
  const Digest digest = keccak256(std::span(key).subspan<1>());
  Address out{};
  std::memcpy(out.data(), digest.data() + (digest.size() - out.size()), out.size());
  return out;
}

// Two digits per byte, high nibble first: 0xA5 gives "a5".
std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0xf];
  }
  return out;
}

std::string address_text(const Address& address) { return "0x" + hex(address); }

}  // namespace tolvik::evm
