/*
 * Builds signatures from byte spans of exactly 32 bytes and names parse errors; any kind other
 * than InvalidLength prints as "Invalid".
 */
#include "bls/sdk/src/program/bls_signature.hpp"

#include <algorithm>

namespace orvane_program::bls {

std::string debug_text(ParseBlsSignatureError e) {
  return e == ParseBlsSignatureError::InvalidLength ? "InvalidLength" : "Invalid";
}

std::expected<BlsSignature, ParseBlsSignatureError> BlsSignature::try_from(
    std::span<const std::uint8_t> bytes) noexcept {
  // A 31- or 33-byte span is rejected before the copy, so the copy always fills exactly the
  // 32-byte array.
  if (bytes.size() != 32) return std::unexpected(ParseBlsSignatureError::InvalidLength);
  BlsSignature s;
  std::copy(bytes.begin(), bytes.end(), s.bytes.begin());
  return s;
}

}  // namespace orvane_program::bls
