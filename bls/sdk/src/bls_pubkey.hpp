// Aggregation of BLS public keys.
#pragma once

#include <expected>
#include <span>

#include "bls/sdk/src/bls_error.hpp"
#include "bls/sdk/src/program/bls_pubkey.hpp"

namespace orvane_bls_sdk {

using orvane_program::bls::BlsPubkey;

struct BlsPubkeyExt {
  // The sum of `keys` as a compressed G2 point; `keys` is only read.
  //
  // Every key is decompressed first (no G2 test); the first that fails, or an
  // empty list, gives InvalidPublicKey before any addition. One key is its
  // own decompressed point, untested. Two or more fold from the left with
  // G2Point::checked_add, which fails (InvalidPublicKey) on an operand that
  // is the all-zero identity or lies outside G2; a running sum that became
  // the identity therefore fails at the next addition. A failed compression
  // of the sum gives SerializationFailed. The identity sum is 64 zero bytes.
  [[nodiscard]] static std::expected<BlsPubkey, BlsError> aggregate(
      std::span<const BlsPubkey* const> keys);
};

}  // namespace orvane_bls_sdk
