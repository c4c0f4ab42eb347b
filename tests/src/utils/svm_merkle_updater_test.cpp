/*
 * Checks that SvmMerkleUpdater::create keeps the RPC URL and keeper keypair exactly as given, with
 * no validation.
 */
#include "src/utils/svm_merkle_updater.hpp"

#include <gtest/gtest.h>

namespace tolvik::utils::svm_merkle_updater {
namespace {

// The empty pair and the malformed pair come back unchanged, so create accepts them without
// failing.
TEST(SvmMerkleUpdater, holds_both_values_as_given_even_malformed) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://api.devnet.example/?api-key=k",
       "5Kd3NBUAdUnhyzenEwVLy9pBKxSwXvE9FMPyR4UKZvpe6E3AgLr"},
      {"", ""},
      {"not a url", "not a keypair"},
  };
  for (const auto& [url, key] : cases) {
    const auto writer = SvmMerkleUpdater::create(url, key);
    EXPECT_EQ(writer.rpc_url(), url);
    EXPECT_EQ(writer.keeper_keypair(), key);
  }
}

}  // namespace
}  // namespace tolvik::utils::svm_merkle_updater
