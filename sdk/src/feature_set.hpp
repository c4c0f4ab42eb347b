// orvane_feature_set: the chain runtime features this client knows, and the
// identity of that set. Both are built once, on first use, from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane_feature_set {

using FeatureId = std::array<std::uint8_t, 32>;

struct FeatureIdHash {
  std::size_t operator()(const FeatureId& id) const noexcept;
};

using FeatureNames = std::unordered_map<FeatureId, std::string_view, FeatureIdHash>;

// Feature id -> description; 207 entries.
[[nodiscard]] const FeatureNames& FEATURE_NAMES();

// SHA-256 over the ids of FEATURE_NAMES, sorted ascending as unsigned bytes.
[[nodiscard]] const std::array<std::uint8_t, 32>& ID();

// The identity of any set of ids: independent of their order.
[[nodiscard]] std::array<std::uint8_t, 32> identity_of(std::vector<FeatureId> ids);

// The descriptions the table is made of; a feature's id is the SHA-256 of its description.
[[nodiscard]] std::span<const std::string_view> feature_descriptions() noexcept;

}  // namespace orvane_feature_set
