// A name lookup that hangs: the request ends at its deadline all the same, and
// so does one whose lookup waits behind it on the context's lookup thread.
//
// This binary stands in for the C library's getaddrinfo: lookups of kHungHost
// wait until the test lets them go; every other name goes to the C library.
#include <dlfcn.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <condition_variable>
#include <mutex>
#include <string_view>

#include "testing/http/server.hpp"
#include "tests/platform/http/support.hpp"

namespace {

constexpr std::string_view kHungHost = "hung.tolvik.test";

std::mutex g_mutex;
std::condition_variable g_released_cv;
bool g_released = false;

void release_hung_lookups() {
  {
    std::lock_guard lock(g_mutex);
    g_released = true;
  }
  g_released_cv.notify_all();
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  if (node != nullptr && node == kHungHost) {
    std::unique_lock lock(g_mutex);
    g_released_cv.wait(lock, [] { return g_released; });
    return EAI_AGAIN;
  }
  using Next = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto next = reinterpret_cast<Next>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  return next(node, service, hints, result);
}

namespace tolvik::http {
namespace {

namespace asio = boost::asio;
using test_http::Reply;
using test_http::Server;
using testing_support::make_client;
using testing_support::post;
using namespace std::chrono_literals;

struct Ended {
  std::optional<std::expected<Response, Error>> answer;
  std::chrono::steady_clock::duration after{};
};

TEST(Lookup, a_hung_lookup_ends_at_the_deadline_and_so_does_one_queued_behind_it) {
  Server server;
  server.set_handler([](const test_http::Request&) { return Reply::json("{}"); });
  asio::io_context context;
  // Destroyed before the context, whose lookup thread it frees.
  struct Release {
    ~Release() { release_hung_lookups(); }
  } release;

  Options options;
  options.timeout = 200ms;
  const Client client = make_client(options);
  const std::string local = fmt::format("http://localhost:{}/", server.port());
  Ended hung;
  Ended queued;
  const auto request = [&](std::string url, std::chrono::milliseconds wait,
                           Ended& out) -> asio::awaitable<void> {
    asio::steady_timer timer(co_await asio::this_coro::executor, wait);
    co_await timer.async_wait(asio::use_awaitable);
    const auto started = std::chrono::steady_clock::now();
    out.answer = co_await client.post(url, "{}");
    out.after = std::chrono::steady_clock::now() - started;
    // The hung lookup still counts as work of the context: stop it by hand.
    if (hung.answer && queued.answer) context.stop();
  };
  asio::co_spawn(context, request(fmt::format("http://{}:1/", kHungHost), 0ms, hung),
                 asio::detached);
  asio::co_spawn(context, request(local, 20ms, queued), asio::detached);
  // A safety net: were the deadline to wait for the lookup, the test would
  // otherwise hang; with it, the time taken shows the fault.
  std::thread safety([] {
    std::this_thread::sleep_for(20s);
    release_hung_lookups();
  });
  safety.detach();
  context.run();

  for (const auto* ended : {&hung, &queued}) {
    ASSERT_TRUE(ended->answer);
    ASSERT_FALSE(*ended->answer);
    const Error& error = ended->answer->error();
    EXPECT_EQ(error.kind(), ErrorKind::Request);
    EXPECT_TRUE(error.is_timeout()) << error.debug();
    EXPECT_GE(ended->after, 200ms);
    EXPECT_LT(ended->after, 10s) << "ended at its deadline, not with the lookup";
  }

  // Once the name server answers again, the late result is thrown away and
  // the next lookup goes through.
  release_hung_lookups();
  const auto after = post(context, client, local);
  ASSERT_TRUE(after) << after.error().debug();
  EXPECT_EQ(after->status, 200u);
}

}  // namespace
}  // namespace tolvik::http
