// Deterministic BLS signers for the simulated chain: signer i (from 1) has the
// public key [i]·G2 and the signature [i]·G1, so the aggregates of the first n
// signers are [n(n+1)/2]·G2 and [n(n+1)/2]·G1, computed here by one scalar
// multiplication each, apart from any point addition of the code under test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvik::testing::orvane_node {

struct Signers {
  std::vector<std::array<std::uint8_t, 64>> pubkeys;     // compressed G2 points
  std::vector<std::array<std::uint8_t, 32>> signatures;  // compressed G1 points
  std::array<std::uint8_t, 64> aggregate_pubkey{};
  std::array<std::uint8_t, 32> aggregate_signature{};
};

[[nodiscard]] Signers make_signers(std::size_t n);

}  // namespace tolvik::testing::orvane_node
