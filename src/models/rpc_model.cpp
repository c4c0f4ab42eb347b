/*
 * Thin entry points over the shared JSON reader: the signatures answer is converted from an
 * already-parsed value, and the proof answer is read from raw text.
 */
#include "src/models/rpc_model.hpp"

#include "platform/json/read.hpp"

namespace tolvik::models::rpc_model {

std::expected<SignaturesAnswer, json::Error> read_signatures_answer(
    const boost::json::value& answer) noexcept {
  return json::from_value<SignaturesAnswer>(answer);
}

std::expected<ProofAnswer, json::Error> read_proof_answer(std::string_view body) noexcept {
  return json::from_text<ProofAnswer>(body);
}

}  // namespace tolvik::models::rpc_model
