// The epoch poller's read rate: get_epoch_info_with_commitment back to back
// against a local node answering a realistic getEpochInfo body.
//
//   poll_rate --serve            prints the node's URL on the first line, serves until killed
//   poll_rate [URL] [seconds]    polls URL (or a node of its own) and prints calls per
//                                second and CPU microseconds per call
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "rpc-client/src/nonblocking/rpc_client.hpp"
#include "testing/http/server.hpp"

namespace {

// The result object has only the six epoch fields (no context wrapper), and the same text answers
// every call, so each poll reads an identical body.
constexpr const char* kAnswer =
    R"({"jsonrpc":"2.0","result":{"absoluteSlot":166598,"blockHeight":166500,"epoch":27,)"
    R"("slotIndex":2790,"slotsInEpoch":432000,"transactionCount":22661093},"id":0})";

// Installs a handler that ignores the request and replies with kAnswer, so any path or method gets
// the same JSON body.
void serve(tolvik::test_http::Server& server) {
  server.set_handler(
      [](const tolvik::test_http::Request&) { return tolvik::test_http::Reply::json(kAnswer); });
}

// User plus system CPU time of the calling thread only; both the seconds and the microsecond parts
// are summed before the microseconds are scaled to seconds.
double thread_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // Serve mode prints the URL and flushes it so a parent reading the first line gets it at once,
  // then sleeps in pause() until a signal ends the process.
  if (argc > 1 && std::string(argv[1]) == "--serve") {
    tolvik::test_http::Server server;
    serve(server);
    std::printf("%s\n", server.url("/").c_str());
    std::fflush(stdout);
    for (;;) pause();
  }

  // Set only when no URL is given; it lives until main returns, so the local node keeps answering
  // for the whole run.
  std::optional<tolvik::test_http::Server> local;
  std::string url;
  if (argc > 1) {
    url = argv[1];
  } else {
    local.emplace();
    serve(*local);
    url = local->url("/");
  }
  // Default run is 5 seconds; a second argument such as "2.5" runs for 2.5 seconds.
  const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;

  // A concurrency hint of 1: the coroutine and all client I/O run on this thread, which is the
  // thread thread_cpu_seconds measures.
  boost::asio::io_context context(1);
  auto built = orvane_rpc_client::nonblocking::rpc_client::RpcClient::create(url);
  if (!built) {
    std::fprintf(stderr, "build rpc client: %s\n", built.error().display().c_str());
    return 2;
  }
  auto& client = *built;
  std::uint64_t calls = 0;
  std::uint64_t failed = 0;
  double elapsed = 0;
  double cpu = 0;
  boost::asio::co_spawn(
      context,
      [&]() -> boost::asio::awaitable<void> {
        const auto finalized = orvane_sdk::commitment_config::CommitmentConfig::finalized();
        // This warm-up call is made before the clock and CPU readings start, so opening the
        // connection is not counted in the rate.
        if (!co_await client.get_epoch_info_with_commitment(finalized)) ++failed;  // opens the connection
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_seconds();
        const auto end = start + std::chrono::duration<double>(seconds);
        // A failed call is still counted in calls; any failure makes the program exit with status
        // 2 instead of printing a rate.
        while (std::chrono::steady_clock::now() < end) {
          if (!co_await client.get_epoch_info_with_commitment(finalized)) ++failed;
          ++calls;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = thread_cpu_seconds() - cpu_start;
      },
      [](std::exception_ptr e) {
        // Rethrows an exception from the coroutine so it leaves context.run() instead of being
        // dropped.
        if (e) std::rethrow_exception(e);
      });
  context.run();
  if (failed != 0) {
    std::fprintf(stderr, "%llu calls failed\n", static_cast<unsigned long long>(failed));
    return 2;
  }
  // For example, 50000 calls in 5.0 s with 0.5 s of CPU print calls_per_s 10000 and
  // cpu_us_per_call 10.0.
  std::printf("calls_per_s %.0f\ncpu_us_per_call %.1f\n", static_cast<double>(calls) / elapsed,
              cpu * 1e6 / static_cast<double>(calls));
  return 0;
}
