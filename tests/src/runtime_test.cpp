/*
 * Tests tolvik::Runtime through small coroutine bodies. build(n) makes a runtime with n workers,
 * block_on runs a body on the calling thread and returns an expected whose error is text, spawn
 * hands tasks to the worker pool, and shutdown stops them. The helpers record thread ids and set
 * atomic flags that the test thread reads once block_on has returned. The death tests rerun the
 * binary so that an exception thrown out of a handler can end that process with status 101.
 */
#include "src/runtime.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using boost::asio::awaitable;
using namespace std::chrono_literals;

namespace {

// The timer is made on the executor the coroutine runs on, so the wait belongs to that context:
// the main one for a body, the workers' one for a spawned task.
awaitable<void> sleep_for(std::chrono::steady_clock::duration d) {
  boost::asio::steady_timer t(co_await boost::asio::this_coro::executor, d);
  co_await t.async_wait(boost::asio::use_awaitable);
}

// Polls every millisecond and stops after ten seconds either way, so a task that never sets the
// flag fails the later assertions instead of hanging the test.
awaitable<void> wait_until(const std::atomic<bool>& flag) {
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!flag && std::chrono::steady_clock::now() < give_up) co_await sleep_for(1ms);
}

// Sets its flag when destroyed, that is when the task holding it is released.
struct Released {
  // Points at a flag owned by the caller's Flags, which must outlive the coroutine frame holding
  // this guard.
  std::atomic<bool>* flag;
  ~Released() { *flag = true; }
};

// Each field is written by the coroutine that runs on that thread and read by the test only after
// block_on returns.
struct Seen {
  std::thread::id body_thread;
  std::thread::id task_thread;
  std::atomic<bool> task_done{false};
};

// Records the thread it resumes on after the timer wait, not the thread that started it.
awaitable<void> note_thread(Seen& seen) {
  co_await sleep_for(1ms);  // a timer of the worker pool
  seen.task_thread = std::this_thread::get_id();
  seen.task_done = true;
}

// block_on returns only after task_done is set or the ten-second wait ends, so the spawned task
// has already run when the test checks it.
awaitable<void> spawn_and_wait(tolvik::Runtime& rt, Seen& seen) {
  seen.body_thread = std::this_thread::get_id();
  rt.spawn(note_thread(seen));
  co_await wait_until(seen.task_done);
}

// Throws only after a suspension, so the fault leaves a resumed coroutine rather than the first
// call into it.
awaitable<void> fail_after_a_suspension() {
  co_await sleep_for(0ms);
  throw std::runtime_error("the poller broke");
}

struct Flags {
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> released{false};
};

// The guard is destroyed with the coroutine frame, so shutdown sets released, while finished stays
// false because the hour-long timer never fires.
awaitable<void> sleep_for_an_hour(Flags& f) {
  Released guard{&f.released};
  f.started = true;
  co_await sleep_for(1h);
  f.finished = true;
}

// Returns as soon as the sleeper has started, leaving it suspended on its timer.
awaitable<void> spawn_sleeper(tolvik::Runtime& rt, Flags& f) {
  rt.spawn(sleep_for_an_hour(f));
  co_await wait_until(f.started);
}

// The handler holds the shared_ptr, which keeps the timer alive while its hour-long wait is
// pending on the main context after the body has returned.
awaitable<void> leave_a_timer_on_the_main_thread(tolvik::Runtime& rt) {
  auto t = std::make_shared<boost::asio::steady_timer>(rt.main_executor(), 1h);
  t->async_wait([t](auto) {});
  co_return;
}

}  // namespace

TEST(Runtime, RunsTheBodyOnTheCallingThreadAndSpawnedTasksOnWorkers) {
  EXPECT_GE(tolvik::Runtime::default_workers(), 1u);
  auto rt = tolvik::Runtime::build(2);
  ASSERT_TRUE(rt.has_value()) << rt.error().message();
  Seen seen;
  // An error comes back as text, which the assertion streams.
  const auto outcome = (*rt)->block_on(spawn_and_wait(**rt, seen));
  ASSERT_TRUE(outcome.has_value()) << outcome.error();
  ASSERT_TRUE(seen.task_done);
  EXPECT_EQ(seen.body_thread, std::this_thread::get_id());
  EXPECT_NE(seen.task_thread, std::this_thread::get_id());
}

TEST(Runtime, AFaultEscapingTheBodyComesBackAsText) {
  auto rt = tolvik::Runtime::build(1);
  ASSERT_TRUE(rt.has_value());
  const auto outcome = (*rt)->block_on(fail_after_a_suspension());
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), "the main task failed: the poller broke");
}

TEST(Runtime, ShutdownStopsAndReleasesSpawnedTasksWithoutWaitingForThem) {
  auto rt = tolvik::Runtime::build(2);
  ASSERT_TRUE(rt.has_value());
  Flags f;
  ASSERT_TRUE((*rt)->block_on(spawn_sleeper(**rt, f)).has_value());
  ASSERT_TRUE(f.started);

  // A shutdown that waited for the hour-long timer would break the five-second bound.
  const auto t0 = std::chrono::steady_clock::now();
  (*rt)->shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
  EXPECT_TRUE(f.released);
  EXPECT_FALSE(f.finished);
  (*rt)->shutdown();  // a second call changes nothing
}

TEST(Runtime, TheBodyReturningEndsBlockOnEvenWithWorkLeftOnTheMainThread) {
  auto rt = tolvik::Runtime::build(1);
  ASSERT_TRUE(rt.has_value());
  EXPECT_TRUE((*rt)->block_on(leave_a_timer_on_the_main_thread(**rt)).has_value());
}

// An exception out of a completion handler (no coroutine around it to catch it)
// ends the process with status 101 and its name on standard error, escaped:
// never an abort, never a hang.
TEST(RuntimeDeathTest, AnExceptionOutOfAHandlerEndsTheProcessWith101) {
  // The runtime starts threads, and the threadsafe style reruns the binary for each death test
  // instead of forking a process that already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using testing::AllOf;
  using testing::HasSubstr;
  using testing::Not;
  const auto throw_peer_text = [] {
    throw std::length_error("field value \x9b" "2J \xe2\x80\xae" "too large");
  };
  const std::string named =
      R"(the process ended on an uncaught exception: std::length_error: field value \u{9b}2J )"
      R"(\u{202e}too large)";
  struct Case {
    const char* name;
    std::function<awaitable<void>(tolvik::Runtime&)> body;
    std::string message;
  };
  const Case cases[] = {
      {"on a worker thread",
       [&](tolvik::Runtime& rt) -> awaitable<void> {
         // Posted outside any coroutine, so nothing catches the exception; the 30-second sleep
         // keeps the body waiting while the handler ends the process.
         boost::asio::post(rt.worker_executor(), throw_peer_text);
         co_await sleep_for(30s);
       },
       named},
      {"on the main thread",
       [&](tolvik::Runtime& rt) -> awaitable<void> {
         boost::asio::post(rt.main_executor(), throw_peer_text);
         co_await sleep_for(30s);
       },
       named},
      {"not a std::exception",
       [](tolvik::Runtime& rt) -> awaitable<void> {
         // The thrown value is not a std::exception, so the notice can name only its type.
         boost::asio::post(rt.worker_executor(), [] { throw 42; });
         co_await sleep_for(30s);
       },
       "the process ended on an uncaught exception: int"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // As in main: nothing above the run time catches, the exception leaves the thread.
    const auto run = [&]() noexcept {
      // Installed before the runtime is built, as in main.
      tolvik::end_process_on_uncaught_exceptions();
      auto rt = tolvik::Runtime::build(2);
      if (!rt) std::abort();
      (void)(*rt)->block_on(c.body(**rt));
    };
    // Besides status 101 and the escaped notice, no raw byte of the message may reach standard
    // error.
    EXPECT_EXIT(run(), testing::ExitedWithCode(101),
                AllOf(HasSubstr(c.message + "\n"), Not(HasSubstr("\x9b")),
                      Not(HasSubstr("\xe2\x80\xae"))));
  }
}
