// A name lookup that hangs: the request ends at its deadline or at the caller's
// cancellation all the same, and so do those whose lookups wait behind it on
// the context's lookup thread; their lookups, given up on, never run.
//
// This binary stands in for the C library's getaddrinfo: lookups of kHungHost
// wait until the test lets them go, lookups of kQueuedHost are counted and
// fail; every other name goes to the C library.
#include <dlfcn.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <array>
#include <atomic>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <condition_variable>
#include <mutex>
#include <string_view>

#include "testing/http/server.hpp"
#include "tests/platform/http/support.hpp"

namespace {

constexpr std::string_view kHungHost = "hung.tolvik.test";
constexpr std::string_view kQueuedHost = "queued.tolvik.test";

std::mutex g_mutex;
std::condition_variable g_released_cv;
bool g_released = false;
std::atomic<int> g_hung_lookups{0};
std::atomic<int> g_queued_lookups{0};

// From here on, lookups of kHungHost hang; the counts start again.
void hang_lookups() {
  const std::lock_guard lock(g_mutex);
  g_released = false;
  g_hung_lookups = 0;
  g_queued_lookups = 0;
}

void release_hung_lookups() {
  {
    const std::lock_guard lock(g_mutex);
    g_released = true;
  }
  g_released_cv.notify_all();
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  if (node != nullptr && node == kHungHost) {
    ++g_hung_lookups;
    std::unique_lock lock(g_mutex);
    g_released_cv.wait(lock, [] { return g_released; });
    return EAI_AGAIN;
  }
  if (node != nullptr && node == kQueuedHost) {
    ++g_queued_lookups;
    return EAI_NONAME;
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

TEST(Lookup, requests_behind_a_hung_lookup_end_and_their_lookups_never_run) {
  Server server;
  server.set_handler([](const test_http::Request&) { return Reply::json("{}"); });
  const std::string local = fmt::format("http://localhost:{}/", server.port());
  enum class End : std::uint8_t { Deadline, Cancellation };
  const struct {
    const char* name;
    End end;
    const char* cause;
  } cases[] = {
      {"at the deadline", End::Deadline, "operation timed out"},
      {"cancelled by the caller", End::Cancellation, "operation was canceled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hang_lookups();
    // The hung lookup's request first; the others' lookups queue behind it.
    constexpr std::size_t kRequests = 6;
    std::array<asio::cancellation_signal, kRequests> cancel;
    std::array<std::optional<Error>, kRequests> errors;
    std::size_t answered = 0;
    asio::io_context context;
    // Destroyed before the context, whose lookup thread it frees.
    struct Release {
      ~Release() { release_hung_lookups(); }
    } release;

    Options options;
    if (c.end == End::Deadline) options.timeout = 200ms;
    const Client client = make_client(options);
    std::size_t ended = 0;
    for (std::size_t i = 0; i < kRequests; ++i) {
      const auto host = i == 0 ? kHungHost : kQueuedHost;
      const auto keep = [&, i](const std::exception_ptr&, std::expected<Response, Error> answer) {
        if (answer) {
          ++answered;
        } else {
          errors[i].emplace(std::move(answer.error()));
        }
        // The hung lookup still counts as work of the context: stop it by hand.
        if (++ended == kRequests) context.stop();
      };
      asio::co_spawn(context, client.post(fmt::format("http://{}:1/", host), "{}"),
                     asio::bind_cancellation_slot(cancel[i].slot(), keep));
    }
    asio::steady_timer cancel_all(context, 200ms);
    if (c.end == End::Cancellation) {
      cancel_all.async_wait([&](const boost::system::error_code&) {
        for (auto& signal : cancel) signal.emit(asio::cancellation_type::terminal);
      });
    }
    context.run_for(20s);
    EXPECT_EQ(g_hung_lookups, 1);
    EXPECT_EQ(answered, 0u);
    for (const auto& error : errors) {
      ASSERT_TRUE(error) << "still waiting for the lookup";
      EXPECT_EQ(error->kind(), ErrorKind::Request);
      EXPECT_EQ(error->cause(), c.cause);
      EXPECT_EQ(error->is_timeout(), c.end == End::Deadline);
    }

    // Once the name server answers again, the late result is thrown away and
    // the next lookup goes through. The lookup thread takes its work in
    // order, so by then every lookup queued before it has had its turn.
    release_hung_lookups();
    const auto after = post(context, client, local);
    ASSERT_TRUE(after) << after.error().debug();
    EXPECT_EQ(after->status, 200u);
    EXPECT_EQ(g_queued_lookups, 0) << "a lookup nobody waits for ran";
  }
}

}  // namespace
}  // namespace tolvik::http
