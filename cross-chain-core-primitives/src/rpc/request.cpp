/*
 * Entry points that hand the two answer records to the shared JSON reader: the signatures payload
 * from an already parsed value, the proof payload straight from its text.
 */
#include "cross-chain-core-primitives/src/rpc/request.hpp"

#include "platform/json/read.hpp"

namespace orvane_cross_chain_core_primitives::rpc::request {

std::expected<GetBlsMerkleRootSignaturesResponse, tolvik::json::Error> signatures_from_value(
    const boost::json::value& value) noexcept {
  return tolvik::json::from_value<GetBlsMerkleRootSignaturesResponse>(value);
}

std::expected<BlsMerkleProofResponse, tolvik::json::Error> proof_from_text(
    std::string_view text) noexcept {
  return tolvik::json::from_text<BlsMerkleProofResponse>(text);
}

}  // namespace orvane_cross_chain_core_primitives::rpc::request
