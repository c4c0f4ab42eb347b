// Sequential POSTs of a 90-byte JSON body over one kept-alive connection,
// answered with a 200-byte JSON body. Prints requests per second (req_per_s)
// and the client thread's CPU time per request (cpu_us_per_req), without and
// with a request time-out.
//
// Against the in-process test server by default; against the server at
// TOLVIK_BENCH_URL when set (bench/compare_http.sh sets it, so that wrk and
// this benchmark meet the same server).
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "bench/http/payloads.hpp"
#include "platform/http/client.hpp"
#include "testing/http/server.hpp"

namespace {

namespace asio = boost::asio;

double thread_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `count` POSTs one after the other; returns how many failed.
asio::awaitable<int> chain(const tolvik::http::Client& client, const std::string& url, int count) {
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    auto answer = co_await client.post(url, std::string(tolvik::bench::kRequestBody));
    if (!answer || answer->status != 200 ||
        answer->body.size() != tolvik::bench::kAnswerBody.size()) {
      ++failed;
    }
    benchmark::DoNotOptimize(answer);
  }
  co_return failed;
}

void BM_post_roundtrip(benchmark::State& state) {
  std::optional<tolvik::test_http::Server> local;
  std::string url;
  if (const char* external = std::getenv("TOLVIK_BENCH_URL"); external != nullptr && *external) {
    url = external;
  } else {
    local.emplace();
    local->set_handler([](const tolvik::test_http::Request&) {
      return tolvik::test_http::Reply::json(std::string(tolvik::bench::kAnswerBody));
    });
    url = local->url("/");
  }
  const int batch = static_cast<int>(state.range(0));
  asio::io_context context(1);
  tolvik::http::Options options;
  if (state.range(1) > 0) options.timeout = std::chrono::seconds(state.range(1));
  const auto built = tolvik::http::Client::build(options);
  if (!built) {
    state.SkipWithError(built.error().display().c_str());
    return;
  }
  const tolvik::http::Client& client = *built;
  int failed = 0;
  const auto run_batch = [&](int count) {
    asio::co_spawn(context, chain(client, url, count),
                   [&](std::exception_ptr, int f) { failed += f; });
    context.restart();
    context.run();
  };
  run_batch(1);  // opens the connection
  failed = 0;

  const double cpu_before = thread_cpu_seconds();
  std::int64_t requests = 0;
  for (auto _ : state) {
    run_batch(batch);
    requests += batch;
  }
  const double cpu = thread_cpu_seconds() - cpu_before;
  if (failed != 0) state.SkipWithError("requests failed");
  state.counters["req_per_s"] =
      benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate);
  state.counters["cpu_us_per_req"] = benchmark::Counter(cpu * 1e6 / static_cast<double>(requests));
  state.SetItemsProcessed(requests);
}

// Args: requests per batch, request time-out in seconds (0: none). The source
// chain's client runs with a 30 s time-out, the chat publisher without one.
BENCHMARK(BM_post_roundtrip)
    ->Args({1000, 0})
    ->Args({1000, 30})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
