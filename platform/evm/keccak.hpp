// Keccak-256 as Ethereum uses it: the original Keccak padding (0x01), not the
// SHA3-256 padding (0x06) that FIPS 202 adopted. The two give different digests.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tolvik::evm {

using Digest = std::array<std::uint8_t, 32>;

// Keccak-256 of `data`; any length, including empty.
[[nodiscard]] Digest keccak256(std::span<const std::uint8_t> data) noexcept;

// Keccak-256 of the bytes of `text` as they stand (no encoding step).
[[nodiscard]] Digest keccak256(std::string_view text) noexcept;

}  // namespace tolvik::evm
