/*
 * Copies both texts into owned strings; nothing is checked, parsed or connected, so creation
 * cannot fail.
 */
#include "src/utils/svm_merkle_updater.hpp"

namespace tolvik::utils::svm_merkle_updater {

SvmMerkleUpdater SvmMerkleUpdater::create(std::string_view solana_rpc_url,
                                          std::string_view svm_keeper_keypair) {
  return SvmMerkleUpdater(std::string(solana_rpc_url), std::string(svm_keeper_keypair));
}

}  // namespace tolvik::utils::svm_merkle_updater
