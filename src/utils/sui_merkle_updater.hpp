// The Sui writer: records a handled epoch's merkle root state on Sui with the
// Move call liquidity_pool::update_merkle_root_state, signed with the keeper's
// Sui key, and reports a successful execution in the chat notification queue.
#pragma once

#include <array>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/channel.hpp"
#include "platform/core/error.hpp"
#include "platform/sui/client.hpp"

namespace tolvik::utils::sui_merkle_updater {

// Where the chat text links a transaction: <base>/txblock/<digest>.
inline constexpr std::string_view kExplorerBase = "https://suivision.xyz";
inline constexpr std::uint64_t kGasBudget = 1'000'000;

class SuiMerkleUpdater {
 public:
  // Builds one Sui client for `sui_rpc_url` (request time-out 60 s), which
  // contacts the node once, then keeps copies of the five texts unchanged
  // (neither parsed nor checked here). Fails only when the client build fails;
  // the error names the endpoint by scheme, host and port only.
  [[nodiscard]] static boost::asio::awaitable<std::expected<SuiMerkleUpdater, Error>> create(
      std::string sui_rpc_url, std::string sui_keeper_keypair, std::string sui_package_id,
      std::string sui_bank, std::string sui_bank_owner_cap, std::string sui_one_time_witness,
      async::Sender notification_sender);

  // A writer over an existing client (another transport, or a test's).
  SuiMerkleUpdater(std::shared_ptr<sui::Client> sui_client, std::string keeper_keypair,
                   std::string package_id, std::string bank_id, std::string bank_owner_cap_id,
                   std::string one_time_witness, async::Sender notification_sender);

  // A writer sharing this one's client, with copies of the texts and a further
  // sender of the same queue.
  [[nodiscard]] SuiMerkleUpdater clone() const { return *this; }

  // Submits the Move call until the node answers an execution:
  //  - the three object ids, then the key, are read first; a failure ends the
  //    update with that error before any request (the key's error never
  //    contains the key text);
  //  - each attempt asks the reference gas price (a failure ends the update),
  //    builds the call (a failure is logged and retried at once), signs and
  //    executes it (a failure is logged and retried after 300 ms);
  //  - an answer with successful effects is logged at INFO and sent as the
  //    "__**SUI**__" chat text; any other answer is logged at ERROR with its
  //    digest. Both end the update with success.
  // Running out of memory ends the update with the error "out of memory".
  // The writer must outlive the operation: a detached task should own the copy it runs on.
  [[nodiscard]] boost::asio::awaitable<std::expected<void, Error>> update_sui_merkle_root_state(
      std::vector<std::array<std::uint8_t, 32>> proof_hashes, std::uint64_t epoch,
      std::array<std::uint8_t, 32> merkle_root, std::array<std::uint8_t, 64> aggregate_public_key,
      std::array<std::uint8_t, 32> aggregate_signature, std::uint32_t leaf_index,
      std::uint8_t bump) const;

  [[nodiscard]] const std::shared_ptr<sui::Client>& sui_client() const noexcept {
    return sui_client_;
  }

 private:
  [[nodiscard]] boost::asio::awaitable<std::expected<void, Error>> submit(
      std::vector<std::array<std::uint8_t, 32>> proof_hashes, std::uint64_t epoch,
      std::array<std::uint8_t, 32> merkle_root, std::array<std::uint8_t, 64> aggregate_public_key,
      std::array<std::uint8_t, 32> aggregate_signature, std::uint32_t leaf_index,
      std::uint8_t bump) const;

  std::shared_ptr<sui::Client> sui_client_;
  std::string keeper_keypair_;  // never logged, never put into a text
  std::string package_id_;
  std::string bank_id_;
  std::string bank_owner_cap_id_;
  std::string one_time_witness_;
  async::Sender notification_sender_;
};

// The chat text of a successful update.
[[nodiscard]] std::string success_text(std::uint64_t epoch, std::chrono::nanoseconds elapsed,
                                       std::string_view digest);

}  // namespace tolvik::utils::sui_merkle_updater
