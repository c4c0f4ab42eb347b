// orvane_version: the client version named to the node in every request header.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "sdk/src/sha256_hasher.hpp"

namespace orvane_version {

struct Version {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t patch = 0;
  std::uint32_t feature_set = 0;  // bytes 0-3 of orvane_feature_set::ID, little-endian
  std::uint16_t extra_code = 0;
  std::uint32_t extra_word = 0;

  // 2.1.6 with the feature-set identity of this build; builds that identity
  // on first use. Fails when the identity cannot be hashed.
  [[nodiscard]] static std::expected<Version, orvane_sha256_hasher::HashError> default_version();

  // "major.minor.patch", e.g. "2.1.6".
  [[nodiscard]] std::string display() const;
};

}  // namespace orvane_version
