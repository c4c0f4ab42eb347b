/*
 * Maps a commitment level to its wire name and wraps that name as the request's commitment object.
 */
#include "sdk/src/commitment_config.hpp"

#include <boost/json/object.hpp>

namespace orvane_sdk::commitment_config {

std::string_view wire_name(CommitmentLevel level) noexcept {
  switch (level) {
    case CommitmentLevel::Processed:
      return "processed";
    case CommitmentLevel::Confirmed:
      return "confirmed";
    case CommitmentLevel::Finalized:
      break;
  }
  // Finalized breaks out to here, as does any value outside the three enumerators.
  return "finalized";
}

boost::json::value to_json(const CommitmentConfig& config) {
  boost::json::object o;
  o.emplace("commitment", wire_name(config.commitment));
  return o;
}

}  // namespace orvane_sdk::commitment_config
