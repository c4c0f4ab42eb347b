// The SVM writer: the endpoint and keeper key meant for writing the merkle root
// state to an SVM chain. It is built at start-up and only held; it opens no
// connection and parses neither value.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace tolvik::utils::svm_merkle_updater {

class SvmMerkleUpdater {
 public:
  // Holds copies of both texts as they are, empty or malformed alike. Cannot fail.
  [[nodiscard]] static SvmMerkleUpdater create(std::string_view solana_rpc_url,
                                               std::string_view svm_keeper_keypair);

  [[nodiscard]] const std::string& rpc_url() const noexcept { return rpc_url_; }
  // The key text as configured; never to be logged.
  [[nodiscard]] const std::string& keeper_keypair() const noexcept { return keeper_keypair_; }

 private:
  SvmMerkleUpdater(std::string rpc_url, std::string keeper_keypair)
      : rpc_url_(std::move(rpc_url)), keeper_keypair_(std::move(keeper_keypair)) {}

  std::string rpc_url_;
  std::string keeper_keypair_;
};

}  // namespace tolvik::utils::svm_merkle_updater
