// The commitment level a source-chain query asks for, written into the request.
#pragma once

#include <cstdint>
#include <string_view>

#include <boost/json/value.hpp>

namespace orvane_sdk::commitment_config {

enum class CommitmentLevel : std::uint8_t { Processed, Confirmed, Finalized };

// "processed", "confirmed" or "finalized".
[[nodiscard]] std::string_view wire_name(CommitmentLevel level) noexcept;

struct CommitmentConfig {
  CommitmentLevel commitment = CommitmentLevel::Finalized;

  [[nodiscard]] static constexpr CommitmentConfig finalized() noexcept {
    return {CommitmentLevel::Finalized};
  }

  friend bool operator==(const CommitmentConfig&, const CommitmentConfig&) = default;
};

// {"commitment":"<wire name>"}. Cannot fail.
[[nodiscard]] boost::json::value to_json(const CommitmentConfig& config);

}  // namespace orvane_sdk::commitment_config
