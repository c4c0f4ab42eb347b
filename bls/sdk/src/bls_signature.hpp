// Aggregation of BLS signatures.
#pragma once

#include <expected>
#include <span>

#include "bls/sdk/src/bls_error.hpp"
#include "bls/sdk/src/program/bls_signature.hpp"

namespace orvane_bls_sdk {

using orvane_program::bls::BlsSignature;

struct BlsSignatureExt {
  // The sum of `signatures` as a compressed G1 point; `signatures` is only read.
  //
  // Every signature is decompressed first; the first that fails, or an empty
  // list, gives InvalidSignature before any addition. The points fold from
  // the left with the G1 addition, in which the all-zero point is the
  // identity, so no sum fails. A failed compression of the sum gives
  // InvalidSignature. The identity sum is 32 zero bytes.
  [[nodiscard]] static std::expected<BlsSignature, BlsError> aggregate(
      std::span<const BlsSignature* const> signatures);
};

}  // namespace orvane_bls_sdk
