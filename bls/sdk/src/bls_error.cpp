/*
 * Maps each BlsError to its message and its variant name through one table indexed by the
 * enumerator value, so the table's row order must follow the enum's numbering 0 to 10.
 */
#include "bls/sdk/src/bls_error.hpp"

#include <array>

namespace orvane_bls_sdk {
namespace {

struct Texts {
  std::string_view name;
  std::string_view message;
};

constexpr std::array<Texts, 11> kTexts = {{
    {"DeserializationFailed", "Deserialization failed"},
    {"InvalidPublicKey", "Invalid BLS public key"},
    {"InvalidSecretKey", "Invalid BLS secret key"},
    {"InvalidBump", "Invalid bump"},
    {"InvalidSignature", "Invalid signature"},
    {"NoPublicKeys", "No public keys provided"},
    {"SecretKeyReconstructionFailed", "Failed to reconstruct secret key"},
    {"SerializationFailed", "Serialization failed"},
    {"SigningFailed", "Message signing failed"},
    {"VerificationFailed", "Signature verification failed"},
    {"Overflow", "Arithmetic overflow"},
}};

}  // namespace

// at() checks the index; for a valid kind, InvalidBump (3) gives "Invalid bump".
std::string_view display(BlsError e) noexcept {
  return kTexts.at(static_cast<std::size_t>(e)).message;
}

std::string debug_text(BlsError e) {
  return std::string(kTexts.at(static_cast<std::size_t>(e)).name);
}

}  // namespace orvane_bls_sdk
