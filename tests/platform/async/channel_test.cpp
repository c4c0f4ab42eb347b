/*
 * Tests a string channel made by Channel::make, which returns a Sender and a Receiver. send is
 * synchronous and returns an expected that fails once the receiver is gone. recv_many is an asio
 * awaitable giving a batch of up to a limit, or nullopt once every sender is released and the
 * queue is empty. Helpers drain a receiver to closure and run one awaitable to completion on an
 * io_context. Both are reused across tests on ordering, closing, cross-thread wake-ups, a worker
 * pool and context teardown.
 */
#include "platform/async/channel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

namespace asio = boost::asio;
using tolvik::async::Channel;
using tolvik::async::Receiver;
using tolvik::async::Sender;
using Batch = std::optional<std::vector<std::string>>;

// Takes batches until the queue reports closed and empty.
asio::awaitable<std::vector<std::vector<std::string>>> drain(Receiver& rx, std::size_t limit) {
  // The loop ends at the first empty optional, which recv_many yields once the queue is closed and
  // drained; every batch before it is kept in order.
  std::vector<std::vector<std::string>> batches;
  while (auto batch = co_await rx.recv_many(limit)) batches.push_back(std::move(*batch));
  co_return batches;
}

// Spawns the awaitable and runs the context until it has no work left. It restarts the context so
// a later call can run it again; get() rethrows anything the coroutine threw.
template <class T>
T run(asio::io_context& io, asio::awaitable<T> op) {
  auto result = asio::co_spawn(io, std::move(op), asio::use_future);
  io.run();
  io.restart();
  return result.get();
}

std::vector<std::string> numbered(std::size_t n) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < n; ++i) texts.push_back(std::to_string(i));
  return texts;
}

// Texts look like "2:17"; the order check reads the producer from the first character, which works
// for single-digit producer numbers only.
std::string fmt_text(int producer, int i) {
  return std::to_string(producer) + ":" + std::to_string(i);
}

TEST(Channel, batches_follow_queue_order_up_to_the_limit) {
  struct Case {
    std::size_t queued;
    std::size_t limit;
    std::vector<std::size_t> sizes;
  };
  // For example, 250 queued texts at limit 100 come out as 100, 100, then the remaining 50.
  const Case cases[] = {
      {250, 100, {100, 100, 50}},
      {1, 100, {1}},
      {100, 100, {100}},
      {3, 0, {1, 1, 1}},  // a zero limit still makes progress
      {0, 100, {}},       // closed and empty at once
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.queued << " texts, limit " << c.limit);
    auto [tx, rx] = Channel::make();
    // Everything is queued before any receive. The block then destroys the only sender, so the
    // channel is closed once the queue empties.
    for (auto& t : numbered(c.queued)) ASSERT_TRUE(tx.send(t).has_value());
    { Sender released = std::move(tx); }

    asio::io_context io;
    const auto batches = run(io, drain(rx, c.limit));
    std::vector<std::size_t> sizes;
    std::vector<std::string> all;
    for (const auto& b : batches) {
      sizes.push_back(b.size());
      all.insert(all.end(), b.begin(), b.end());
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(all, numbered(c.queued));
  }
}

TEST(Channel, closes_only_when_the_last_sender_is_released) {
  using namespace asio::experimental::awaitable_operators;
  auto [tx, rx] = Channel::make();
  auto copy = std::make_optional(tx);
  ASSERT_TRUE(tx.send("a").has_value());
  ASSERT_TRUE(copy->send("b").has_value());
  ASSERT_TRUE(tx.send("c").has_value());
  { Sender released = std::move(tx); }

  asio::io_context io;
  // One copy still held: the texts come out, then the receiver waits instead of closing.
  EXPECT_EQ(run(io, rx.recv_many(100)), Batch({"a", "b", "c"}));
  // Races recv_many against a 20 ms timer with the || operator; index 1 of the variant means the
  // timer finished first and the pending receive was cancelled.
  auto waited = run(io, [](Receiver& r) -> asio::awaitable<std::variant<Batch, std::monostate>> {
    asio::steady_timer t(co_await asio::this_coro::executor, std::chrono::milliseconds(20));
    co_return co_await (r.recv_many(100) || t.async_wait(asio::use_awaitable));
  }(rx));
  EXPECT_EQ(waited.index(), 1u) << "recv_many returned while a sender was alive";

  // The wait was cancelled cleanly: the receiver still works.
  ASSERT_TRUE(copy->send("d").has_value());
  EXPECT_EQ(run(io, rx.recv_many(100)), Batch({"d"}));
  copy.reset();
  EXPECT_EQ(run(io, rx.recv_many(100)), std::nullopt);
  EXPECT_EQ(run(io, rx.recv_many(100)), std::nullopt) << "closed stays closed";
}

TEST(Channel, send_fails_with_channel_closed_once_the_receiver_is_gone) {
  auto [tx, rx] = Channel::make();
  ASSERT_TRUE(tx.send("queued").has_value());
  { Receiver gone = std::move(rx); }
  const auto r = tx.send("too late");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text, "too late");
  EXPECT_STREQ(display(r.error()), "channel closed");
  EXPECT_FALSE(Sender(tx).send("copy").has_value());
}

TEST(Channel, a_waiting_receiver_wakes_on_a_send_or_close_from_another_thread) {
  struct Case {
    const char* name;
    bool send_first;
    Batch expected;
  };
  const Case cases[] = {
      {"send", true, Batch({"hello"})},
      {"last sender released", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [tx, rx] = Channel::make();
    // The producer owns the only sender. Moving it into a local releases it inside the thread,
    // right after the optional send, while the test thread waits in run.
    std::thread producer([&c, s = std::move(tx)]() mutable {
      // Give the receiver time to suspend; the result must not depend on it.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (c.send_first) (void)s.send("hello");
      Sender released = std::move(s);
    });
    asio::io_context io;
    EXPECT_EQ(run(io, rx.recv_many(100)), c.expected);
    producer.join();
  }
}

TEST(Channel, senders_on_many_threads_reach_a_receiver_on_a_worker_pool) {
  constexpr int kProducers = 4;
  constexpr int kTexts = 5000;
  auto [tx, rx] = Channel::make();

  asio::io_context io;
  auto received = asio::co_spawn(io, drain(rx, 100), asio::use_future);
  std::vector<std::thread> workers;
  // Three threads run the same context, so the receiving coroutine may resume on any of them.
  for (int i = 0; i < 3; ++i) workers.emplace_back([&io] { io.run(); });

  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    // Each producer holds its own copy of the sender, so the channel closes only after the
    // original is released below and all four producers have finished.
    producers.emplace_back([p, s = tx] {
      for (int i = 0; i < kTexts; ++i) ASSERT_TRUE(s.send(fmt_text(p, i)).has_value());
    });
  }
  { Sender released = std::move(tx); }
  for (auto& t : producers) t.join();
  const auto batches = received.get();
  for (auto& t : workers) t.join();

  // next[p] is the index expected next from producer p: one producer's texts must arrive in
  // sending order, while different producers may interleave.
  std::vector<int> next(kProducers, 0);
  for (const auto& batch : batches) {
    ASSERT_LE(batch.size(), 100u);
    ASSERT_FALSE(batch.empty());
    for (const auto& text : batch) {
      const int p = text[0] - '0';
      ASSERT_EQ(text, fmt_text(p, next[static_cast<std::size_t>(p)]++))
          << "order within a producer";
    }
  }
  // Each count reaching 5000 shows nothing was lost; a duplicate would already have broken the
  // order check.
  EXPECT_EQ(next, std::vector<int>(kProducers, kTexts));
}

// The receiver is taken by value, so the coroutine frame owns it and destroying the frame destroys
// it.
asio::awaitable<void> wait_forever(Receiver rx, std::atomic<bool>& got) {
  (void)co_await rx.recv_many(100);
  got = true;
}

TEST(Channel, shutting_down_the_run_time_under_a_waiting_receiver_releases_it) {
  // Either the wait is still pending or its wake-up is queued when the run time goes.
  for (const bool send_before_shutdown : {false, true}) {
    SCOPED_TRACE(send_before_shutdown ? "wake-up queued" : "waiting");
    auto [tx, rx] = Channel::make();
    std::atomic<bool> got{false};
    {
      asio::io_context io;
      asio::co_spawn(io, wait_forever(std::move(rx), got), asio::detached);
      io.poll();  // runs the receiver up to its wait
      if (send_before_shutdown) {
        // This send queues the receiver's wake-up in the context, but poll is not called again, so
        // the wake-up never runs.
        ASSERT_TRUE(tx.send("while waiting").has_value());
      }
    }
    // Leaving the block destroyed the context together with the suspended coroutine, which never
    // resumed.
    EXPECT_FALSE(got);
    EXPECT_FALSE(tx.send("after shutdown").has_value())
        << "the abandoned receiver must be released";
  }
}

}  // namespace
