// Connection reuse: which requests share a connection, and what happens to a
// connection whose request was abandoned.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <fmt/format.h>

#include "testing/http/server.hpp"
#include "tests/platform/http/support.hpp"

namespace tolvik::http {
namespace {

namespace asio = boost::asio;
using test_http::Reply;
using test_http::Server;
using testing_support::make_client;
using testing_support::post;
using testing_support::run;
using namespace std::chrono_literals;

Reply with_header(std::string name, std::string value) {
  Reply r = Reply::json("{}");
  r.headers.push_back({std::move(name), std::move(value)});
  return r;
}

bool no_body(const Response&) noexcept { return false; }

TEST(Reuse, second_request_takes_the_first_ones_connection_unless_it_cannot) {
  const struct {
    const char* name;
    Reply first;
    std::chrono::milliseconds idle_timeout;
    std::chrono::milliseconds pause;
    bool until_server_closed;  // the second request waits until the server has closed
    std::size_t connections;
    BodyWanted first_wanted = nullptr;
  } cases[] = {
      {"kept alive", Reply::json("{}"), 90s, 0ms, false, 1},
      {"idle within the time-out", Reply::json("{}"), 30s, 50ms, false, 1},
      {"idle past the time-out", Reply::json("{}"), 50ms, 200ms, false, 2},
      {"server said close", with_header("connection", "close"), 90s, 0ms, false, 2},
      {"body ran to the end of the stream", Reply::raw_bytes("HTTP/1.1 200 OK\r\n\r\n{}"), 90s, 0ms,
       false, 2},
      // Dropped after answering: noticed before the next request goes out.
      {"server dropped it",
       [] {
         auto r = Reply::json("{}");
         r.action = Reply::Action::AnswerThenClose;
         return r;
       }(),
       90s, 0ms, true, 2},
      {"body left unread", Reply::json(R"({"unread":true})"), 90s, 0ms, false, 2, &no_body},
      {"no body to leave unread", Reply::json(""), 90s, 0ms, false, 1, &no_body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.push(c.first);
    server.push(Reply::json(R"({"second":true})"));
    Options options;
    options.pool_idle_timeout = c.idle_timeout;
    const Client client = make_client(options);
    asio::io_context context;
    const auto first = post(context, client, server.url(), "{}", {}, c.first_wanted);
    ASSERT_TRUE(first) << first.error().display();
    EXPECT_EQ(first->body.empty(), c.first_wanted != nullptr);
    std::this_thread::sleep_for(c.pause);
    if (c.until_server_closed) {
      ASSERT_TRUE(server.wait_for_closed(1, 20s));
    }
    const auto second = post(context, client, server.url());
    ASSERT_TRUE(second) << second.error().display();
    EXPECT_EQ(second->body, R"({"second":true})");
    EXPECT_EQ(server.connections_accepted(), c.connections);
    EXPECT_EQ(server.requests().size(), 2u);
  }
}

// A 101 comes back as the answer, but the peer no longer speaks HTTP on its
// connection: the next request goes out on a new one.
TEST(Reuse, a_connection_that_switched_protocols_is_closed) {
  Server server;
  server.push(Reply::raw_bytes(
      "HTTP/1.1 101 Switching Protocols\r\nconnection: upgrade\r\nupgrade: websocket\r\n\r\n",
      true));
  server.push(Reply::json(R"({"second":true})"));
  Options options;
  options.timeout = 20s;  // a request written on the switched connection waits for this
  const Client client = make_client(options);
  asio::io_context context;
  const auto first = post(context, client, server.url());
  ASSERT_TRUE(first) << first.error().display();
  EXPECT_EQ(first->status, 101u);
  EXPECT_TRUE(server.wait_for_closed(1, 20s));
  const auto second = post(context, client, server.url());
  ASSERT_TRUE(second) << second.error().display();
  EXPECT_EQ(second->body, R"({"second":true})");
  EXPECT_EQ(server.connections_accepted(), 2u);
}

TEST(Reuse, copies_of_a_client_share_connections_and_other_hosts_do_not) {
  Server a;
  Server b;
  const Client client = make_client();
  const Client copy = client;  // NOLINT(performance-unnecessary-copy-initialization)
  asio::io_context context;
  ASSERT_TRUE(post(context, client, a.url()));
  ASSERT_TRUE(post(context, copy, a.url("/other/path")));
  ASSERT_TRUE(post(context, copy, b.url()));
  EXPECT_EQ(a.connections_accepted(), 1u);
  EXPECT_EQ(b.connections_accepted(), 1u);
  // "localhost" is another host for the pool than 127.0.0.1.
  ASSERT_TRUE(post(context, client, fmt::format("http://localhost:{}/", a.port())));
  EXPECT_EQ(a.connections_accepted(), 2u);
}

TEST(Reuse, an_answered_request_is_not_sent_again_on_a_new_connection) {
  // The second request reaches the server on the kept-alive connection, which
  // then closes without answering: the server may have acted on it.
  Server server;
  server.push(Reply::json("{}"));
  server.push(Reply::close_without_answer());
  const Client client = make_client();
  asio::io_context context;
  ASSERT_TRUE(post(context, client, server.url()));
  const auto second = post(context, client, server.url());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind(), ErrorKind::Request);
  EXPECT_EQ(second.error().cause(), "connection closed before message completed");
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.connections_accepted(), 1u);
}

TEST(Reuse, a_connection_carries_one_request_at_a_time) {
  Server server;
  server.set_handler([](const test_http::Request& r) {
    Reply reply = Reply::json(r.body);
    reply.delay = 100ms;
    return reply;
  });
  const Client client = make_client();
  asio::io_context context;
  std::vector<std::expected<Response, Error>> answers;
  const auto both = [&]() -> asio::awaitable<void> {
    using namespace asio::experimental::awaitable_operators;
    auto [x, y] = co_await (client.post(server.url(), "1") && client.post(server.url(), "2"));
    answers.push_back(std::move(x));
    answers.push_back(std::move(y));
  };
  run(context, both());
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0] && answers[1]);
  EXPECT_EQ(answers[0]->body, "1");
  EXPECT_EQ(answers[1]->body, "2");
  EXPECT_EQ(server.connections_accepted(), 2u);
  // Both went back to the pool: two more in a row open nothing new.
  ASSERT_TRUE(post(context, client, server.url(), "3"));
  ASSERT_TRUE(post(context, client, server.url(), "4"));
  EXPECT_EQ(server.connections_accepted(), 2u);
}

TEST(Reuse, many_threads_share_one_client_without_crossing_answers) {
  Server server;
  server.set_handler([](const test_http::Request& r) { return Reply::json(r.body); });
  Options options;
  options.timeout = 30s;  // every request also races its own deadline timer
  const Client client = make_client(options);
  asio::thread_pool workers(4);
  constexpr int kTasks = 32;
  constexpr int kRounds = 8;
  std::atomic<int> good{0};
  std::atomic<int> bad{0};
  for (int t = 0; t < kTasks; ++t) {
    asio::co_spawn(
        workers,
        [&, t]() -> asio::awaitable<void> {
          for (int i = 0; i < kRounds; ++i) {
            const std::string body = fmt::format(R"({{"task":{},"round":{}}})", t, i);
            const auto answer = co_await client.post(server.url(), body);
            (answer && answer->body == body ? good : bad)++;
          }
        },
        asio::detached);
  }
  workers.join();
  EXPECT_EQ(good.load(), kTasks * kRounds);
  EXPECT_EQ(bad.load(), 0);
  EXPECT_LE(server.connections_accepted(), static_cast<std::size_t>(kTasks));
}

TEST(Reuse, connections_stay_with_the_context_that_made_them) {
  Server server;
  const Client client = make_client();
  asio::io_context other;
  {
    asio::io_context first;
    ASSERT_TRUE(post(first, client, server.url()));
    // A connection of `first` is of no use on `other`.
    ASSERT_TRUE(post(other, client, server.url()));
    EXPECT_EQ(server.connections_accepted(), 2u);
  }  // `first` ends with a connection of its own still parked
  ASSERT_TRUE(server.wait_for_closed(1, 5s));
  ASSERT_TRUE(post(other, client, server.url()));
  EXPECT_EQ(server.connections_accepted(), 2u);
}

TEST(Abandon, a_cancelled_request_releases_its_connection) {
  Server server;
  Reply slow = Reply::json("{}");
  slow.delay = 10s;
  server.push(slow);
  server.push(Reply::json(R"({"after":true})"));
  const Client client = make_client();
  asio::io_context context;
  // Abandons the request once the server holds it.
  const auto server_holds_it = [&]() -> asio::awaitable<void> {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    while (server.requests().empty()) {
      timer.expires_after(5ms);
      co_await timer.async_wait(asio::use_awaitable);
    }
  };
  const auto race = [&]() -> asio::awaitable<bool> {
    using namespace asio::experimental::awaitable_operators;
    auto first = co_await (client.post(server.url(), "{}") || server_holds_it());
    co_return first.index() == 1;
  };
  EXPECT_TRUE(run(context, race()));
  EXPECT_TRUE(server.wait_for_closed(1, 20s));
  const auto after = post(context, client, server.url());
  ASSERT_TRUE(after) << after.error().display();
  EXPECT_EQ(after->body, R"({"after":true})");
  EXPECT_EQ(server.connections_accepted(), 2u);
}

// Requests abandoned just as their answers arrive: the cancellation and the
// answer race on every round, and the sanitizers see any handler that touches
// a request already gone.
TEST(Abandon, timed_requests_abandoned_as_their_answers_arrive_touch_nothing_gone) {
  Server server;
  server.set_handler([](const test_http::Request&) { return Reply::json("{}"); });
  Options options;
  options.timeout = 10s;
  const Client client = make_client(options);
  asio::io_context context;
  constexpr int kTasks = 8;
  constexpr int kRounds = 300;
  int ended = 0;
  const auto task = [&](int seed) -> asio::awaitable<void> {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    // The timer follows the round trip as it is on this machine, firing
    // between half and one and a half of the last one seen.
    std::chrono::steady_clock::duration round_trip = 1ms;
    for (int round = 0; round < kRounds; ++round) {
      timer.expires_after(round_trip * (50 + (seed * 37 + round * 53) % 100) / 100);
      const auto started = std::chrono::steady_clock::now();
      const auto ended_by =
          co_await (client.post(server.url(), "{}") || timer.async_wait(asio::use_awaitable));
      if (ended_by.index() == 0) {
        round_trip = std::chrono::steady_clock::now() - started;
      } else {
        round_trip += round_trip / 8;
      }
      ++ended;
    }
  };
  for (int i = 0; i < kTasks; ++i) asio::co_spawn(context, task(i), asio::detached);
  context.run();
  EXPECT_EQ(ended, kTasks * kRounds);
}

TEST(Abandon, a_request_dropped_with_its_context_releases_its_connection) {
  Server server;
  Reply slow = Reply::json("{}");
  slow.delay = 10s;
  server.push(slow);
  const Client client = make_client();
  {
    asio::io_context context;
    asio::co_spawn(context, client.post(server.url(), "{}"), asio::detached);
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (server.requests().empty() && std::chrono::steady_clock::now() < give_up) {
      context.run_for(5ms);
    }
    ASSERT_EQ(server.requests().size(), 1u);
  }
  EXPECT_TRUE(server.wait_for_closed(1, 20s));
  asio::io_context context;
  ASSERT_TRUE(post(context, client, server.url()));
  EXPECT_EQ(server.connections_accepted(), 2u);
}

}  // namespace
}  // namespace tolvik::http
