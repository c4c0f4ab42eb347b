/*
 * Drives the webhook publisher coroutine against a local test HTTP server and checks what it posts
 * and what it logs. The Publisher helper spawns the task on a two-thread pool with the receiving
 * end of a channel and keeps one sender. Texts sent through it become POST requests, and the
 * task's future completes once every sender is gone and the queue is drained. Log lines are read
 * through a Capture, and timing is steered by delaying the server's replies.
 */
#include "src/background/discord_notification_publisher.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json/parse.hpp>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/channel.hpp"
#include "platform/log/log.hpp"
#include "testing/http/server.hpp"

namespace {

namespace asio = boost::asio;
namespace publisher = tolvik::background::discord_notification_publisher;
using namespace std::chrono_literals;
using tolvik::async::Channel;
using tolvik::async::Sender;
using tolvik::log::Capture;
using tolvik::log::Level;
using tolvik::test_http::Reply;
using tolvik::test_http::Request;
using tolvik::test_http::Server;

// The webhook path carries the token that must never reach a log line.
constexpr std::string_view kWebhookPath = "/api/webhooks/1234/s3cr3t-t0ken?wait=true";
// A failing test stops at this bound instead of hanging.
constexpr auto kPatience = 20s;  // how long a test waits for something that must happen

// The publisher task on a small worker pool, fed through one sender.
class Publisher {
 public:
  // The receiver moves into the coroutine, so the task owns it. The sender sits in an optional so
  // that release_sender can drop it. The future from use_future reports when the coroutine
  // returns.
  explicit Publisher(std::string url,
                     std::chrono::milliseconds post_timeout = publisher::kPostTimeout) {
    auto [tx, rx] = Channel::make();
    tx_.emplace(std::move(tx));
    done_ = asio::co_spawn(pool_,
                           publisher::start_publishing_discord_notifications(
                               std::move(rx), std::move(url), post_timeout),
                           asio::use_future);
  }

  // A closed channel fails the calling test right here.
  void send(std::string text) { ASSERT_TRUE(tx_->send(std::move(text)).has_value()); }
  // Returns a copy of the sender; the channel stays open while any copy lives, which the release
  // test relies on.
  Sender sender() const { return *tx_; }
  void release_sender() { tx_.reset(); }
  // True only if the coroutine has returned within the given time.
  bool finished(std::chrono::milliseconds within) {
    return done_.wait_for(within) == std::future_status::ready;
  }
  // Stops the run time wherever the task is, as the process end does.
  void shut_down() {
    pool_.stop();
    pool_.join();
  }

 private:
  asio::thread_pool pool_{2};
  std::optional<Sender> tx_;
  std::future<void> done_;
};

// Polls the condition every 5 ms and returns false only once the deadline has passed with the
// condition still false.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds within = kPatience) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Reads the content member of requests in [from, to). A body that is not JSON or lacks content
// throws from boost::json rather than failing an expectation.
std::vector<std::string> contents(const std::vector<Request>& requests, std::size_t from,
                                  std::size_t to) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < to; ++i) {
    out.emplace_back(boost::json::parse(requests[i].body).at("content").as_string());
  }
  return out;
}

TEST(DiscordPublisher, posts_each_text_at_once_as_the_webhook_message) {
  struct Case {
    const char* name;
    std::string text;
    std::string body;
  };
  // Mentions in a text stay as they are; the last member keeps them from pinging.
  const std::string no_pings = R"(,"allowed_mentions":{"parse":[]}})";
  const std::vector<Case> cases = {
      {"plain", "__**WARNING**__ quorum not reached",
       R"({"username":"Mainnet Kestrin","content":"__**WARNING**__ quorum not reached")" + no_pings},
      {"empty", "", R"({"username":"Mainnet Kestrin","content":"")" + no_pings},
      {"escapes", "say \"hi\" C:\\dir\nnext\r\tline",
       R"({"username":"Mainnet Kestrin","content":"say \"hi\" C:\\dir\nnext\r\tline")" + no_pings},
      {"utf-8", "epoch 7 \xE2\x9C\x93 \xC3\xBC",
       "{\"username\":\"Mainnet Kestrin\",\"content\":\"epoch 7 \xE2\x9C\x93 \xC3\xBC\"" + no_pings},
      {"mentions", "`x` @everyone @here <@&42> <@7>",
       R"({"username":"Mainnet Kestrin","content":"`x` @everyone @here <@&42> <@7>")" + no_pings},
  };
  Capture capture;
  Server webhook;
  webhook.set_handler([](const Request&) { return Reply::json("", 204); });
  Publisher p(webhook.url(kWebhookPath));

  // Each text goes out while the sender is still held: nothing waits for more texts.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    p.send(cases[i].text);
    ASSERT_TRUE(webhook.wait_for_requests(i + 1, kPatience)) << cases[i].name;
  }
  const auto requests = webhook.requests();
  ASSERT_EQ(requests.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(requests[i].method, "POST");
    EXPECT_EQ(requests[i].target, kWebhookPath);
    EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[i].body, cases[i].body);
    // The body is parsed back, so the escape and UTF-8 cases must round-trip to the original text.
    EXPECT_EQ(contents(requests, i, i + 1), std::vector<std::string>{cases[i].text});
  }
  p.release_sender();
  EXPECT_TRUE(p.finished(kPatience));
  // A successful post logs nothing.
  EXPECT_THAT(capture.records(), testing::IsEmpty());
}

TEST(DiscordPublisher, any_http_answer_counts_as_delivered) {
  // Redirects, client errors, rate limits and server errors alike are neither retried nor logged.
  for (const unsigned status : {200u, 301u, 404u, 429u, 500u}) {
    SCOPED_TRACE(status);
    Capture capture;
    Server webhook;
    webhook.set_handler(
        [status](const Request&) { return Reply::json(R"({"message":"no"})", status); });
    Publisher p(webhook.url(kWebhookPath));
    p.send("a");
    p.send("b");
    p.release_sender();
    ASSERT_TRUE(p.finished(kPatience));
    EXPECT_EQ(webhook.requests().size(), 2u) << "each text once, no retry";
    EXPECT_THAT(capture.records(), testing::IsEmpty());
  }
}

TEST(DiscordPublisher, a_failed_post_gives_one_warn_line_and_the_task_goes_on) {
  // A port that refuses connections: taken from a server that is gone.
  const std::uint16_t closed_port = Server().port();
  Server silent;  // accepts, reads, and then neither answers nor closes in time
  silent.set_handler([](const Request&) {
    Reply r;
    r.delay = 60s;
    return r;
  });
  Server dropping;  // closes the connection without an answer
  dropping.set_handler([](const Request&) { return Reply::close_without_answer(); });

  // Scheme, host and port only: the form the warn line shows, without the path.
  const auto endpoint = [](std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port);
  };
  struct Case {
    const char* name;
    std::string url;
    std::string expected_prefix;
    Server* server;
  };
  const std::vector<Case> cases = {
      {"refused", endpoint(closed_port) + std::string(kWebhookPath),
       "error sending request for url (" + endpoint(closed_port) + ")", nullptr},
      {"closed without answer", dropping.url(kWebhookPath),
       "error sending request for url (" + endpoint(dropping.port()) + ")", &dropping},
      {"no answer within the time-out", silent.url(kWebhookPath),
       "error sending request for url (" + endpoint(silent.port()) + "): operation timed out",
       &silent},
      {"not a URL", "discord.invalid/api/webhooks/1234/s3cr3t-t0ken", "builder error", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Capture capture;
    // Requests are counted from here, so only this case's posts are compared with its three texts.
    const std::size_t seen_before = c.server ? c.server->requests().size() : 0;
    // A one-second post time-out keeps the silent server's 60-second delay from holding up the
    // test.
    Publisher p(c.url, 1s);
    const auto warns = [&] { return capture.messages(Level::Warn); };

    p.send("one");
    p.send("two");
    // Two warn lines must appear before the third text is sent, which shows each failure is logged
    // and the task keeps reading the queue.
    ASSERT_TRUE(eventually([&] { return warns().size() == 2; }));
    p.send("three");  // the task is still taking texts after the failures
    ASSERT_TRUE(eventually([&] { return warns().size() == 3; }));
    p.release_sender();
    ASSERT_TRUE(p.finished(kPatience));

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 3u);
    for (const auto& r : records) {
      EXPECT_EQ(r.level, Level::Warn);
      EXPECT_EQ(r.target, "tolvik::background::discord_notification_publisher");
      EXPECT_THAT(r.message, testing::StartsWith("Failed to publish message to discord due to: " +
                                                 c.expected_prefix));
      // Neither the token nor the webhook path may appear in the warning.
      EXPECT_THAT(r.message, testing::Not(testing::HasSubstr("s3cr3t")));
      EXPECT_THAT(r.message, testing::Not(testing::HasSubstr("webhooks")));
    }
    if (c.server != nullptr) {
      EXPECT_EQ(c.server->requests().size() - seen_before, 3u) << "each text tried once";
    }
  }
}

TEST(DiscordPublisher, warn_lines_follow_batch_order_not_completion_order) {
  Server webhook;
  webhook.set_handler([](const Request& r) {
    const auto has = [&](std::string_view word) { return r.body.find(word) != std::string::npos; };
    if (has("\"late\"")) {  // answered after the time-out: fails last
      Reply reply;
      reply.delay = 60s;
      return reply;
    }
    if (has("\"drop\"")) return Reply::close_without_answer();  // fails first
    Reply reply = Reply::json("", 204);
    reply.delay = 300ms;  // holds the first batch while the next one is queued
    return reply;
  });
  Capture capture;
  // With a 2 s time-out, "late" fails after about 2 s while "drop" fails at once. Both travel in
  // the second batch, because "first" is held for 300 ms.
  Publisher p(webhook.url(kWebhookPath), 2s);
  p.send("first");
  ASSERT_TRUE(webhook.wait_for_requests(1, kPatience));
  p.send("late");
  p.send("drop");
  p.release_sender();
  ASSERT_TRUE(p.finished(kPatience));

  ASSERT_EQ(webhook.requests().size(), 3u);
  const auto warns = capture.messages(Level::Warn);
  ASSERT_EQ(warns.size(), 2u);
  // The warnings follow queue order, late then drop, even though drop failed first.
  EXPECT_THAT(warns[0], testing::EndsWith("operation timed out"));
  EXPECT_THAT(warns[1], testing::Not(testing::EndsWith("operation timed out")));
}

TEST(DiscordPublisher, texts_queued_during_a_batch_follow_in_batches_of_at_most_100) {
  Server webhook;
  // Every answer is held for a second, so the publisher's batch boundaries are
  // visible at the server: a batch's first request comes at least a second after
  // the one before it.
  webhook.set_handler([](const Request&) {
    Reply r = Reply::json("", 204);
    r.delay = 1s;
    return r;
  });
  Publisher p(webhook.url(kWebhookPath));
  p.send("in flight");
  ASSERT_TRUE(webhook.wait_for_requests(1, kPatience));
  // All 250 texts are sent while "in flight" waits a second for its answer, so they are all queued
  // by the time that batch ends.
  std::vector<std::string> queued;
  for (int i = 0; i < 250; ++i) {
    queued.push_back("text " + std::to_string(i));
    p.send(queued.back());
  }

  ASSERT_TRUE(webhook.wait_for_requests(1 + queued.size(), kPatience));
  p.release_sender();
  EXPECT_TRUE(p.finished(kPatience));
  const auto requests = webhook.requests();
  ASSERT_EQ(requests.size(), 1 + queued.size());

  std::size_t total = 1;
  // 250 queued texts split into batches of 100, 100 and 50.
  for (const std::size_t batch : {100u, 100u, 50u}) {
    SCOPED_TRACE(total);
    // requests[total-1] is the last post of the previous batch. A gap of at least a second shows
    // the next batch waited for the held answers.
    EXPECT_GE(requests[total].at - requests[total - 1].at, 1s)
        << "a batch started before the one before it had its answers";
    auto got = contents(requests, total, total + batch);
    std::sort(got.begin(), got.end());  // within a batch the order of arrival is free
    // Each batch takes queued[total-1, total-1+batch); the -1 skips the in-flight text at
    // requests[0], so total=101 selects queued[100..200).
    std::vector<std::string> want(queued.begin() + static_cast<std::ptrdiff_t>(total - 1),
                                  queued.begin() + static_cast<std::ptrdiff_t>(total - 1 + batch));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    total += batch;
  }
}

TEST(DiscordPublisher, releasing_every_sender_posts_what_is_queued_then_ends) {
  Server webhook;
  webhook.set_handler([](const Request& r) {
    Reply reply = Reply::json("", 204);
    if (r.body.find("\"first\"") != std::string::npos) reply.delay = 300ms;
    return reply;
  });
  Publisher p(webhook.url(kWebhookPath));
  // A second sender, so releasing the Publisher's own sender does not close the channel by itself.
  Sender copy = p.sender();
  p.send("first");
  ASSERT_TRUE(webhook.wait_for_requests(1, kPatience));
  p.send("a");
  p.send("b");
  p.send("c");
  p.release_sender();
  { Sender released = std::move(copy); }

  ASSERT_TRUE(p.finished(kPatience)) << "the task must end on a closed, drained queue";
  const auto requests = webhook.requests();
  ASSERT_EQ(requests.size(), 4u);
  auto last = contents(requests, 1, 4);
  std::sort(last.begin(), last.end());
  EXPECT_EQ(last, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DiscordPublisher, shutting_down_the_run_time_abandons_the_queue_and_releases_it) {
  Capture capture;
  Server webhook;
  webhook.set_handler([](const Request&) {
    Reply r = Reply::json("", 204);
    r.delay = 60s;
    return r;
  });
  std::optional<Publisher> p(std::in_place, webhook.url(kWebhookPath));
  Sender producer = p->sender();
  p->send("in flight");
  ASSERT_TRUE(webhook.wait_for_requests(1, kPatience));
  p->send("still queued");
  // Stops the pool while the first post waits on its 60-second answer, then destroys the
  // Publisher. This ends the task without posting "still queued".
  p->shut_down();
  p.reset();

  // The remaining sender sees the channel closed, so the receiving end was released along with the
  // abandoned task.
  const auto r = producer.send("after the end");
  ASSERT_FALSE(r.has_value());
  EXPECT_STREQ(display(r.error()), "channel closed");
  EXPECT_EQ(webhook.requests().size(), 1u);
  // The abandoned task logs nothing, not even a failure for the interrupted post.
  EXPECT_THAT(capture.records(), testing::IsEmpty());
}

}  // namespace
