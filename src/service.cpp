/*
 * Builds the service's parts in order and runs the epoch poller on the calling task. A
 * notification channel is made first, because the EVM and Sui writers each take a sender of it.
 * The EVM and Sui builds can fail and end the process; the SVM build cannot. The receiver goes to
 * the chat publisher on the worker pool. The last sender, the config and the writers all move into
 * the poller.
 */
#include "src/service.hpp"

#include <string_view>
#include <utility>

#include "platform/async/channel.hpp"
#include "platform/log/log.hpp"
#include "src/background/discord_notification_publisher.hpp"
#include "src/processors/orvane_epoch_poller.hpp"
#include "src/utils/evm_merkle_updater.hpp"
#include "src/utils/sui_merkle_updater.hpp"
#include "src/utils/svm_merkle_updater.hpp"

namespace tolvik {
namespace {

// A start-up step failed: nothing has reached the chat yet and the service
// cannot run without the writer, so the process ends here.
[[noreturn]] void startup_failure(std::string_view what, const Error& error) {
  // The error's debug form becomes the cause in "<what>: <cause>"; this call does not return.
  start_up_failure(what, error.debug());
}

}  // namespace

boost::asio::awaitable<void> run_service(config::Config config, Runtime& runtime) {
  // Each writer gets its own sender of this channel, and the original moves into the poller at the
  // end.
  auto [sender, receiver] = async::Channel::make();

  auto svm_updater =
      utils::svm_merkle_updater::SvmMerkleUpdater::create(config.solana_rpc_url, config.svm_keeper_keypair);

  auto evm_updater = utils::evm_merkle_updater::EvmMerkleUpdater::create(
      config.evm_rpc_urls, config.evm_keeper_keypair, config.abi_file_root_dir,
      config.evm_bank_impl_contract_address, sender);
  if (!evm_updater) startup_failure("Failed to build the EVM merkle updater", evm_updater.error());

  auto sui_updater = co_await utils::sui_merkle_updater::SuiMerkleUpdater::create(
      config.sui_rpc_url, config.sui_keeper_keypair, config.sui_package_id, config.sui_bank,
      config.sui_bank_owner_cap, config.sui_one_time_witness, sender);
  if (!sui_updater) startup_failure("Failed to build the Sui merkle updater", sui_updater.error());

  // Started only after both fallible builds succeeded; it runs on the worker pool apart from this
  // task and drains what the writers send.
  runtime.spawn(background::discord_notification_publisher::start_publishing_discord_notifications(
      std::move(receiver), config.discord_url));

  // Awaited on this (main) task, so run_service returns only when the poller ends.
  auto ended = co_await processors::orvane_epoch_poller::start_polling_for_new_orvane_epoch(
      std::move(config), std::move(svm_updater), std::move(*evm_updater), std::move(*sui_updater),
      std::move(sender), runtime.worker_executor());
  // Only a failed end is logged; either way the main body then finishes.
  if (!ended) log::error("tolvik", "External chain kestrin task exited: {}", ended.error().debug());
}

}  // namespace tolvik
