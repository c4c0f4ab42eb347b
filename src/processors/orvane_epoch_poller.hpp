// The epoch poller: the service's main loop. It watches the source chain's
// finalized epoch information and, once an epoch's slot index passes 31,
// collects the epoch's BLS merkle-root signatures, aggregates them, fetches the
// merkle proof of the aggregate key and hands everything to the Sui writer.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "platform/async/channel.hpp"
#include "platform/core/error.hpp"
#include "src/config.hpp"
#include "src/utils/evm_merkle_updater.hpp"
#include "src/utils/sui_merkle_updater.hpp"
#include "src/utils/svm_merkle_updater.hpp"

namespace tolvik::processors::orvane_epoch_poller {

inline constexpr std::string_view kLogTarget = "tolvik::processors::orvane_epoch_poller";

// The slot index an epoch must pass before its signatures are collected.
inline constexpr std::uint64_t kTriggerSlotIndex = 31;
// Attempts while the retry counter is at most this: the first and 10 retries.
inline constexpr std::uint32_t kRetryLimit = 10;
inline constexpr std::chrono::milliseconds kRetryPause{500};
inline constexpr std::chrono::seconds kExitDelay{10};
// Bound on each of the poller's own two requests; expiry fails the send.
inline constexpr std::chrono::seconds kRequestTimeout{30};

// Runs until it hands one epoch to the Sui writer, which ends the process with
// status 0 ten seconds later; it only returns with an error (the first epoch
// read failed, a signature or proof request failed or did not decode, an
// aggregation failed). The Sui update task is started on `task_executor`.
// Everything passed in is released when it returns.
[[nodiscard]] boost::asio::awaitable<std::expected<void, Error>> start_polling_for_new_orvane_epoch(
    config::Config config, utils::svm_merkle_updater::SvmMerkleUpdater svm_updater,
    utils::evm_merkle_updater::EvmMerkleUpdater evm_updater,
    utils::sui_merkle_updater::SuiMerkleUpdater sui_updater, async::Sender notifications,
    boost::asio::any_io_executor task_executor);

}  // namespace tolvik::processors::orvane_epoch_poller
