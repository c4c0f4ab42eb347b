// The BLS error kinds. Display: the message; debug: the variant name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane_bls_sdk {

enum class BlsError : std::uint8_t {
  DeserializationFailed = 0,          // "Deserialization failed"
  InvalidPublicKey = 1,               // "Invalid BLS public key"
  InvalidSecretKey = 2,               // "Invalid BLS secret key"
  InvalidBump = 3,                    // "Invalid bump"
  InvalidSignature = 4,               // "Invalid signature"
  NoPublicKeys = 5,                   // "No public keys provided"
  SecretKeyReconstructionFailed = 6,  // "Failed to reconstruct secret key"
  SerializationFailed = 7,            // "Serialization failed"
  SigningFailed = 8,                  // "Message signing failed"
  VerificationFailed = 9,             // "Signature verification failed"
  Overflow = 10,                      // "Arithmetic overflow"
};

[[nodiscard]] std::string_view display(BlsError e) noexcept;
[[nodiscard]] std::string debug_text(BlsError e);

}  // namespace orvane_bls_sdk
