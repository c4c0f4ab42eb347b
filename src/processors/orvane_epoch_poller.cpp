/*
 * Implements the poller's loop. It builds the source-chain RPC client and an HTTP client, logs a
 * first finalized epoch reading, then keeps reading the finalized epoch information until the slot
 * index passes kTriggerSlotIndex and hands that epoch to collect_signatures. The Collection it
 * builds borrows the HTTP client, URL, sender and Sui writer from this coroutine's frame, so they
 * live for the whole collection.
 */
#include "src/processors/orvane_epoch_poller.hpp"

#include "platform/log/log.hpp"
#include "rpc-client/src/nonblocking/rpc_client.hpp"
#include "sdk/src/commitment_config.hpp"
#include "sdk/src/epoch_info.hpp"
#include "src/processors/signature_collection.hpp"
#include "src/runtime.hpp"

namespace tolvik::processors::orvane_epoch_poller {

boost::asio::awaitable<std::expected<void, Error>> start_polling_for_new_orvane_epoch(
    config::Config config, utils::svm_merkle_updater::SvmMerkleUpdater svm_updater,
    utils::evm_merkle_updater::EvmMerkleUpdater evm_updater,
    utils::sui_merkle_updater::SuiMerkleUpdater sui_updater, async::Sender notifications,
    boost::asio::any_io_executor task_executor) {
  // The SVM and EVM writers are only held until the poller ends.
  (void)svm_updater;
  (void)evm_updater;
  using orvane_sdk::commitment_config::CommitmentConfig;
  using orvane_sdk::epoch_info::debug_text;

  // Neither client contacts the node; a failure here (the TLS layer or the
  // hash backend unusable) ends start-up.
  auto built = orvane_rpc_client::nonblocking::rpc_client::RpcClient::create(config.orvane_rpc_url);
  // start_up_failure ends the process with status 101, so the code below only runs with both
  // clients built.
  if (!built) start_up_failure("build rpc client", built.error().display());
  auto& rpc_client = *built;
  http::Options options;
  options.timeout = kRequestTimeout;
  const auto client = http::Client::build(std::move(options));
  if (!client) start_up_failure("build http client", client.error().display());

  // A failure of this first reading ends the poller with its error; later failed readings are only
  // logged and read again.
  auto first = co_await rpc_client.get_epoch_info_with_commitment(CommitmentConfig::finalized());
  if (!first) co_return std::unexpected(first.error().boxed());
  log::info(kLogTarget, "Current orvane epoch info: {}", debug_text(*first));

  for (;;) {
    auto info = co_await rpc_client.get_epoch_info_with_commitment(CommitmentConfig::finalized());
    if (!info) {
      log::warn(kLogTarget, "Failed to retrieve epoch info from RPC due to: {}",
                orvane_rpc_client_api::client_error::debug_text(info.error()));
      continue;
    }
    // Example: at slot index 31 the loop reads again; at 32 the epoch triggers. A collection that
    // gives up returns normally, and a later reading still past 31 triggers the same epoch again.
    if (info->slot_index <= kTriggerSlotIndex) continue;

    log::info(kLogTarget, "New orvane epoch detected: {}", debug_text(*info));
    // retries starts at 0, giving the full 11 attempts; trigger_instant times how long the quorum
    // takes.
    auto collected = co_await collect_signatures(Collection{
        .latest_finalized_epoch = info->epoch,
        .trigger_instant = std::chrono::steady_clock::now(),
        .retries = 0,
        .client = &*client,
        .orvane_rpc_url = &config.orvane_rpc_url,
        .notifications = &notifications,
        .sui_updater = &sui_updater,
        .task_executor = task_executor,
    });
    // Only an error returns from here; a successful hand-off ends the process inside
    // collect_signatures.
    if (!collected) co_return std::unexpected(std::move(collected.error()));
  }
}

}  // namespace tolvik::processors::orvane_epoch_poller
