// The process's end once its main body has finished waits for nothing left
// running, not even a name lookup that never returns.
//
// This binary stands in for the C library's getaddrinfo: a lookup of kHungHost
// never returns; every other name goes to the C library.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "src/runtime.hpp"

namespace {

constexpr std::string_view kHungHost = "hung.tolvik.test";

std::atomic<int> g_hung_lookups{0};

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  if (node != nullptr && node == kHungHost) {
    ++g_hung_lookups;
    for (;;) ::pause();
  }
  using Next = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto next = reinterpret_cast<Next>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  return next(node, service, hints, result);
}

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

// Starts a lookup of kHungHost on `executor`'s context, which runs it on that
// context's lookup thread.
void look_up_hung_host(const asio::any_io_executor& executor) {
  auto resolver = std::make_shared<tcp::resolver>(executor);
  resolver->async_resolve(kHungHost, "1", [resolver](auto, auto) {});
}

// Leaves a hung lookup on the main thread's context and one on the workers',
// then returns, or fails when `fail`.
asio::awaitable<void> leave_hung_lookups(tolvik::Runtime& runtime, bool fail) {
  look_up_hung_host(runtime.main_executor());
  look_up_hung_host(runtime.worker_executor());
  asio::steady_timer poll(co_await asio::this_coro::executor);
  while (g_hung_lookups < 2) {
    poll.expires_after(1ms);
    co_await poll.async_wait(asio::use_awaitable);
  }
  if (fail) throw std::runtime_error("the poller broke");
}

TEST(RuntimeExitDeathTest, TheEndWaitsForNoHungLookup) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    bool fail;
    int status;
    const char* err;
  } cases[] = {
      {"the main body returned", false, 0, ""},
      {"a fault escaped the main body", true, 101, "the main task failed: the poller broke\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // As in main. An end that waited for the lookups would never come: the
    // alarm then ends the process by its signal, not with the status.
    const auto run = [&] {
      ::alarm(20);
      auto runtime = tolvik::Runtime::build(2);
      if (!runtime) std::abort();
      (*runtime)->run_then_exit(leave_hung_lookups(**runtime, c.fail));
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(c.status), testing::Eq(c.err));
  }
}

}  // namespace
