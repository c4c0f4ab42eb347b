/*
 * Formats a public key as the base58 text of its 64 bytes; the debug text reuses that display
 * text.
 */
#include "bls/sdk/src/program/bls_pubkey.hpp"

#include "platform/base58/base58.hpp"

namespace orvane_program::bls {

std::string BlsPubkey::display() const { return tolvik::base58::encode(bytes); }

std::string debug_text(const BlsPubkey& key) { return key.display(); }

}  // namespace orvane_program::bls
