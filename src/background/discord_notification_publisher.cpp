#include "src/background/discord_notification_publisher.hpp"

#include <fmt/format.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <exception>
#include <utility>
#include <vector>

#include "platform/core/debug.hpp"
#include "platform/log/log.hpp"

namespace tolvik::background::discord_notification_publisher {

namespace asio = boost::asio;

namespace {

std::string webhook_message(std::string_view content) {
  boost::json::object message;
  message["username"] = kUsername;
  message["content"] = content;
  // No mention in a text pings anyone: texts quote what nodes answer.
  message["allowed_mentions"] = boost::json::object{{"parse", boost::json::array{}}};
  return boost::json::serialize(message);
}

// The answer counts whatever it says, so its body is never read.
bool body_unwanted(const http::Response&) noexcept { return false; }

}  // namespace

asio::awaitable<std::expected<http::Response, http::Error>> send_discord_message(
    http::Client client, std::string url, std::string text) {
  try {
    std::vector<http::Header> headers;
    headers.push_back(http::Header{std::string("Content-Type"), std::string("application/json")});
    co_return co_await client.post(url, webhook_message(text), std::move(headers), &body_unwanted);
  } catch (...) {
    // An exception's text could quote the URL, so only the endpoint is named.
  }
  co_return std::unexpected(
      http::Error(http::ErrorKind::Request, http::Client::redact(url), std::nullopt));
}

namespace {

// The publisher's loop. It runs on a strand, and the POSTs of a batch run on
// the same strand: they interleave within this one task, and no POST can
// finish and resume the loop while the batch is still being started.
asio::awaitable<void> publish(async::Receiver receiver, std::string discord_url,
                              http::Client client) {
  const auto executor = co_await asio::this_coro::executor;
  using Post = decltype(asio::co_spawn(
      executor, send_discord_message(client, std::string(), std::string()), asio::deferred));

  while (auto batch = co_await receiver.recv_many(kBatchLimit)) {
    std::vector<Post> posts;
    posts.reserve(batch->size());
    for (auto& text : *batch) {
      posts.push_back(asio::co_spawn(
          executor, send_discord_message(client, discord_url, std::move(text)), asio::deferred));
    }
    batch.reset();

    // Results come in batch order, whatever the order in which the POSTs finished.
    auto [completion_order, failures, results] =
        co_await asio::experimental::make_parallel_group(std::move(posts))
            .async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
    (void)completion_order;

    for (std::size_t i = 0; i < results.size(); ++i) {
      if (failures[i]) {
        // send_discord_message catches everything it can; this is memory running out.
        log::warn(kLogTarget, "Failed to publish message to discord due to: {}",
                  "error sending request");
      } else if (!results[i].has_value()) {
        log::warn(kLogTarget, "Failed to publish message to discord due to: {}",
                  results[i].error().display());
      }
    }
  }
}

}  // namespace

asio::awaitable<void> start_publishing_discord_notifications(
    async::Receiver receiver, std::string discord_url, std::chrono::milliseconds post_timeout) {
  http::Options options;
  options.timeout = post_timeout;
  auto client = http::Client::build(std::move(options));
  if (!client) {
    log::write_diagnostic("Failed building the discord publisher's HTTP client: " +
                          debug::escaped(client.error().display()));
    co_return;
  }
  const auto strand = asio::make_strand(co_await asio::this_coro::executor);
  co_await asio::co_spawn(strand, publish(std::move(receiver), std::move(discord_url), *client),
                          asio::use_awaitable);
}

}  // namespace tolvik::background::discord_notification_publisher
