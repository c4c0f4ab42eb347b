// The signature collection of one triggered epoch: signatures until a quorum,
// aggregation, the merkle proof of the aggregate key, and the hand-off to the
// Sui writer. Part of the epoch poller.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "platform/async/channel.hpp"
#include "platform/core/error.hpp"
#include "platform/http/client.hpp"
#include "src/utils/sui_merkle_updater.hpp"

namespace tolvik::processors::orvane_epoch_poller {

struct Collection {
  std::uint64_t latest_finalized_epoch = 0;
  std::chrono::steady_clock::time_point trigger_instant;
  std::uint32_t retries = 0;
  const http::Client* client = nullptr;
  const std::string* orvane_rpc_url = nullptr;
  const async::Sender* notifications = nullptr;
  const utils::sui_merkle_updater::SuiMerkleUpdater* sui_updater = nullptr;
  boost::asio::any_io_executor task_executor;
};

// Gives up (returns normally) after 11 attempts without a quorum for the epoch;
// fails with the error of a request, a decoding or an aggregation; after a
// hand-off it ends the process with status 0 and does not return.
[[nodiscard]] boost::asio::awaitable<std::expected<void, Error>> collect_signatures(Collection c);

// Discord refuses a message of more characters (code points) than this.
inline constexpr std::size_t kChatLimit = 2000;

// The chat warning of an answer without a quorum: it quotes `answer` (the
// node's compact JSON, UTF-8) in a code span, whole when the text fits in
// kChatLimit characters, else cut after as many characters as fit, never
// inside a character or a JSON escape, with "…" before the closing backtick.
[[nodiscard]] std::string quorum_warning(std::uint64_t epoch, std::string_view answer);

// {"jsonrpc":"2.0","id":1,"method":<method>,"params":[<param>]}
[[nodiscard]] std::string cross_chain_request(std::string_view method, std::string param);

}  // namespace tolvik::processors::orvane_epoch_poller
