// The source chain's two cross-chain answers that the updater reads: the BLS
// signatures of an epoch's merkle root, and the merkle proof of an aggregate key.
//
// Both are plain records read by the shared JSON reader (platform/json/read.hpp):
// an object with exactly these keys (others skipped) or an array of the fields in
// declaration order; every field is required. Texts are taken as they are: base58
// decoding, lengths and epochs are the poller's to check.
//   GetBlsMerkleRootSignaturesResponse  read from a parsed value
//   BlsMerkleProofResponse              read from the answer's text
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "platform/json/error.hpp"
#include "platform/json/record.hpp"

namespace orvane_cross_chain_core_primitives::rpc::request {

struct GetBlsMerkleRootSignaturesResponse {
  std::string merkle_root;  // base58 of 32 bytes
  std::uint64_t epoch = 0;
  std::vector<std::string> bls_pubkeys;     // base58 of 64 bytes each
  std::vector<std::string> bls_signatures;  // base58 of 32 bytes each
  std::uint8_t bump = 0;

  friend bool operator==(const GetBlsMerkleRootSignaturesResponse&,
                         const GetBlsMerkleRootSignaturesResponse&) = default;
};

constexpr auto json_table(const GetBlsMerkleRootSignaturesResponse*) {
  using R = GetBlsMerkleRootSignaturesResponse;
  using tolvik::json::field;
  return tolvik::json::record<R>(
      "GetBlsMerkleRootSignaturesResponse", field("merkle_root", &R::merkle_root),
      field("epoch", &R::epoch), field("bls_pubkeys", &R::bls_pubkeys),
      field("bls_signatures", &R::bls_signatures), field("bump", &R::bump));
}

struct BlsMerkleProofResponse {
  std::uint64_t leaf_index = 0;
  std::vector<std::string> proof_hashes;  // base58 of 32 bytes each, in the node's order
  std::uint64_t epoch = 0;

  friend bool operator==(const BlsMerkleProofResponse&, const BlsMerkleProofResponse&) = default;
};

constexpr auto json_table(const BlsMerkleProofResponse*) {
  using R = BlsMerkleProofResponse;
  using tolvik::json::field;
  return tolvik::json::record<R>("BlsMerkleProofResponse", field("leaf_index", &R::leaf_index),
                                 field("proof_hashes", &R::proof_hashes),
                                 field("epoch", &R::epoch));
}

// Reads the signatures answer's payload from a parsed value; errors carry no position.
[[nodiscard]] std::expected<GetBlsMerkleRootSignaturesResponse, tolvik::json::Error>
signatures_from_value(const boost::json::value& value) noexcept;

// Reads the proof answer's payload from the whole of `text`; errors carry line and column.
[[nodiscard]] std::expected<BlsMerkleProofResponse, tolvik::json::Error> proof_from_text(
    std::string_view text) noexcept;

}  // namespace orvane_cross_chain_core_primitives::rpc::request
