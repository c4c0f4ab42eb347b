// The chat publisher: takes the texts of the chat notification queue in
// batches and posts each one to the Discord webhook.
//
// Producers queue texts and never wait for the chat. The publisher is one
// task: it takes up to 100 queued texts, posts them all concurrently over one
// shared HTTP client, waits until every POST has finished, logs one WARN line
// per failed POST (in batch order) and takes the next batch. A failed text is
// not retried. Any HTTP answer, 4xx and 5xx included, counts as delivered.
// The webhook URL holds a secret token and never reaches a log line.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "platform/async/channel.hpp"
#include "platform/http/client.hpp"

namespace tolvik::background::discord_notification_publisher {

inline constexpr std::string_view kLogTarget = "tolvik::background::discord_notification_publisher";
inline constexpr std::string_view kUsername = "Mainnet Kestrin";
inline constexpr std::size_t kBatchLimit = 100;
// Bound on one POST, so a webhook that never answers cannot hold up every later batch.
inline constexpr std::chrono::milliseconds kPostTimeout = std::chrono::seconds(30);

// Posts {"username":"Mainnet Kestrin","content":<text>,"allowed_mentions":{"parse":[]}}
// (compact JSON, `text` unchanged) to `url` with Content-Type application/json;
// the last member keeps @everyone, @here and user or role mentions from
// pinging. Returns the answer whatever its status, or the client's error when
// the request cannot be sent or no answer arrives. Never throws.
[[nodiscard]] boost::asio::awaitable<std::expected<http::Response, http::Error>>
send_discord_message(http::Client client, std::string url, std::string text);

// Runs until the queue is closed and every queued text has been posted.
// Takes the queue's receiver; `post_timeout` bounds each POST (tests shorten it).
// If the HTTP client cannot be built, writes the cause to standard error and
// ends, releasing the receiver so that producers' sends fail from then on.
[[nodiscard]] boost::asio::awaitable<void> start_publishing_discord_notifications(
    async::Receiver receiver, std::string discord_url,
    std::chrono::milliseconds post_timeout = kPostTimeout);

}  // namespace tolvik::background::discord_notification_publisher
