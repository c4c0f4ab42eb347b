// orvane_feature_set: the chain runtime features this client knows, and the
// identity of that set. Both are built once, on first use, from any thread;
// when the hash backend fails, each gives its error instead, every time.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sdk/src/sha256_hasher.hpp"

namespace orvane_feature_set {

using FeatureId = std::array<std::uint8_t, 32>;

struct FeatureIdHash {
  std::size_t operator()(const FeatureId& id) const noexcept;
};

using FeatureNames = std::unordered_map<FeatureId, std::string_view, FeatureIdHash>;

using orvane_sha256_hasher::HashError;

// Feature id -> description; 207 entries.
[[nodiscard]] const std::expected<FeatureNames, HashError>& FEATURE_NAMES();

// SHA-256 over the ids of FEATURE_NAMES, sorted ascending as unsigned bytes.
[[nodiscard]] const std::expected<std::array<std::uint8_t, 32>, HashError>& ID();

// The identity of any set of ids: independent of their order.
[[nodiscard]] std::expected<std::array<std::uint8_t, 32>, HashError> identity_of(
    std::vector<FeatureId> ids);

// The descriptions the table is made of; a feature's id is the SHA-256 of its description.
[[nodiscard]] std::span<const std::string_view> feature_descriptions() noexcept;

}  // namespace orvane_feature_set
