/*
 * Implements ECDSA on secp256k1 through libsecp256k1 and routes the three curve-taking entry
 * points declared in ecdsa.hpp. Curve::K1 goes to the k1 functions here, and any other value goes
 * to the r1 namespace. Every k1 call shares one context that is built on the first use. public_key
 * checks the secret before deriving the point. sign writes the compact 64-byte r || s. verify
 * parses a 33-byte compressed key and a compact signature before it checks them.
 */
#include <secp256k1.h>

#include "platform/sui/ecdsa.hpp"

namespace tolvik::sui::ecdsa {
namespace k1 {
namespace {

const secp256k1_context* context() noexcept {
  // Created once, never changed afterwards: safe to share between threads.
  static secp256k1_context* const ctx = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
  return ctx;
}

}  // namespace

std::optional<std::array<std::uint8_t, 33>> public_key(
    std::span<const std::uint8_t, 32> secret) noexcept {
  secp256k1_pubkey pk;
  if (!secp256k1_ec_seckey_verify(context(), secret.data()) ||
      !secp256k1_ec_pubkey_create(context(), &pk, secret.data())) {
    return std::nullopt;
  }
  // A compressed secp256k1 key is 33 bytes: a 0x02 or 0x03 prefix and then x. `len` goes in as the
  // buffer size and comes back as the written length.
  std::array<std::uint8_t, 33> out{};
  std::size_t len = out.size();
  secp256k1_ec_pubkey_serialize(context(), out.data(), &len, &pk, SECP256K1_EC_COMPRESSED);
  return out;
}

std::array<std::uint8_t, 64> sign(std::span<const std::uint8_t, 32> secret,
                                  std::span<const std::uint8_t, 32> hash) noexcept {
  // The default nonce function is RFC 6979 and the result always has a low s.
  secp256k1_ecdsa_signature sig;
  // Zero-filled first, so when secp256k1_ecdsa_sign returns 0 the caller gets 64 zero bytes.
  std::array<std::uint8_t, 64> out{};
  if (secp256k1_ecdsa_sign(context(), &sig, hash.data(), secret.data(), nullptr, nullptr)) {
    secp256k1_ecdsa_signature_serialize_compact(context(), out.data(), &sig);
  }
  return out;
}

bool verify(std::span<const std::uint8_t> public_key, std::span<const std::uint8_t, 32> hash,
            std::span<const std::uint8_t, 64> signature) noexcept {
  secp256k1_pubkey pk;
  secp256k1_ecdsa_signature sig;
  // The size check comes first, so a 65-byte uncompressed key is refused even though
  // secp256k1_ec_pubkey_parse would accept that form.
  if (public_key.size() != 33 ||
      !secp256k1_ec_pubkey_parse(context(), &pk, public_key.data(), public_key.size()) ||
      !secp256k1_ecdsa_signature_parse_compact(context(), &sig, signature.data())) {
    return false;
  }
  // Refuses a high s, as the chain does.
  return secp256k1_ecdsa_verify(context(), &sig, hash.data(), &pk) == 1;
}

}  // namespace k1

namespace r1 {
std::optional<std::array<std::uint8_t, 33>> public_key(std::span<const std::uint8_t, 32>) noexcept;
std::array<std::uint8_t, 64> sign(std::span<const std::uint8_t, 32>,
                                  std::span<const std::uint8_t, 32>) noexcept;
bool verify(std::span<const std::uint8_t>, std::span<const std::uint8_t, 32>,
            std::span<const std::uint8_t, 64>) noexcept;
}  // namespace r1

std::optional<std::array<std::uint8_t, 33>> public_key(
    Curve curve, std::span<const std::uint8_t, 32> secret) noexcept {
  // The test is only for K1, so any Curve value other than K1 takes the r1 path.
  return curve == Curve::K1 ? k1::public_key(secret) : r1::public_key(secret);
}

std::array<std::uint8_t, 64> sign(Curve curve, std::span<const std::uint8_t, 32> secret,
                                  std::span<const std::uint8_t, 32> hash) noexcept {
  return curve == Curve::K1 ? k1::sign(secret, hash) : r1::sign(secret, hash);
}

bool verify(Curve curve, std::span<const std::uint8_t> public_key,
            std::span<const std::uint8_t, 32> hash,
            std::span<const std::uint8_t, 64> signature) noexcept {
  return curve == Curve::K1 ? k1::verify(public_key, hash, signature)
                            : r1::verify(public_key, hash, signature);
}

}  // namespace tolvik::sui::ecdsa
