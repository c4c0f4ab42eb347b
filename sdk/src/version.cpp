/*
 * Builds the default client version from the feature-set identity and formats a version as
 * major.minor.patch.
 */
#include "sdk/src/version.hpp"

#include <fmt/format.h>

#include "sdk/src/feature_set.hpp"

namespace orvane_version {

std::expected<Version, orvane_sha256_hasher::HashError> Version::default_version() {
  const auto& found = orvane_feature_set::ID();
  if (!found) return std::unexpected(found.error());
  const auto& id = *found;
  // Reads the first four identity bytes little-endian: bytes 01 02 03 04 give 0x04030201.
  const std::uint32_t fs = static_cast<std::uint32_t>(id[0]) | static_cast<std::uint32_t>(id[1]) << 8 |
                           static_cast<std::uint32_t>(id[2]) << 16 | static_cast<std::uint32_t>(id[3]) << 24;
  return Version{2, 1, 6, fs, 3, 0};
}

std::string Version::display() const { return fmt::format("{}.{}.{}", major, minor, patch); }

}  // namespace orvane_version
