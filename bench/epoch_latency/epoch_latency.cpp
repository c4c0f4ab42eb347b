// Epoch latency of the keeper against the simulated chain: for each signer
// count, runs the real tolvik binary through one epoch and measures the time
// from the Orvane node's getEpochInfo answer that triggers (slot index past
// 31) until the Sui node receives the sui_executeTransactionBlock request, and
// the keeper's peak resident memory over the whole run.
//
//   epoch_latency [--signers 100,1000] [--runs 3] [--tolvik PATH]
//
// The signatures are answered at the first request (no "Quorum not reached"),
// so the figure is the keeper's own path: signature request, decoding,
// aggregation, proof request, Sui transaction build (gas price, objects,
// coins), signing and the execution request. Each run also includes the
// keeper's ten seconds of waiting after the hand-off, which the latency does not.
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/process/process.hpp"
#include "testing/sim/chain.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Micros = std::chrono::duration<double, std::micro>;

struct Run {
  std::optional<Micros> latency;  // absent when the run failed
  long max_rss_kib = 0;
  std::string failure;
};

Run run_once(const fs::path& tolvik, std::size_t signers, std::size_t round) {
  const auto dir = fs::temp_directory_path() /
                   fmt::format("tolvik-epoch-latency-{}-{}-{}", ::getpid(), signers, round);
  Run out;
  {
    tolvik::testing::sim::SimulatedChain chain(
        {.epoch = 7, .slot_indexes = {10, 40}, .quorum_not_reached = 0, .signers = signers}, dir);
    tolvik::testing::ProcessOptions o;
    o.program = tolvik;
    o.env.assign(chain.keeper_env().begin(), chain.keeper_env().end());
    o.working_directory = dir;
    o.time_limit = 120s;
    const auto r = tolvik::testing::run(o);
    out.max_rss_kib = r.max_rss_kib;

    std::optional<std::chrono::steady_clock::time_point> trigger, execution;
    const auto answers = chain.orvane.epoch_answers();
    // The first read never triggers; the first later answer past 31 does.
    for (std::size_t i = 1; i < answers.size() && !trigger; ++i) {
      if (answers[i].slot_index > 31) trigger = answers[i].at;
    }
    for (const auto& c : chain.sui.calls()) {
      if (c.method == "sui_executeTransactionBlock") {
        execution = c.at;
        break;
      }
    }
    if (r.exit_code != 0) {
      out.failure = fmt::format("tolvik ended without status 0 ({})\n{}{}",
                                r.timed_out   ? "time limit"
                                : r.exit_code ? fmt::format("status {}", *r.exit_code)
                                              : "signal",
                                r.out, r.err);
    } else if (!trigger || !execution || chain.sui.executed().size() != 1) {
      out.failure = fmt::format("the Sui node did not execute the update\n{}", r.out);
    } else {
      out.latency = std::chrono::duration_cast<Micros>(*execution - *trigger);
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return out;
}

std::vector<std::size_t> counts_of(std::string_view text) {
  std::vector<std::size_t> out;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const auto item = text.substr(0, comma);
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), n);
    if (ec != std::errc() || end != item.data() + item.size() || n == 0) return {};
    out.push_back(n);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) try {
  std::vector<std::size_t> signer_counts{100, 1000};
  std::size_t runs = 3;
  fs::path tolvik = TOLVIK_BINARY;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string_view value = argv[i + 1];
    if (flag == "--signers") {
      signer_counts = counts_of(value);
    } else if (flag == "--runs") {
      const auto c = counts_of(value);
      runs = c.size() == 1 ? c[0] : 0;
    } else if (flag == "--tolvik") {
      tolvik = value;
    } else {
      signer_counts.clear();
    }
  }
  if (argc % 2 == 0 || signer_counts.empty() || runs == 0) {
    fmt::print(stderr, "usage: epoch_latency [--signers 100,1000] [--runs 3] [--tolvik PATH]\n");
    return 2;
  }

  fmt::print("{:>8}  {:>5}  {:>12}  {:>12}  {:>12}  {:>14}\n", "signers", "runs", "latency min",
             "median", "max", "peak RSS");
  bool failed = false;
  for (const auto n : signer_counts) {
    std::vector<double> millis;
    long rss = 0;
    for (std::size_t round = 0; round < runs; ++round) {
      const auto r = run_once(tolvik, n, round);
      rss = std::max(rss, r.max_rss_kib);
      if (!r.latency) {
        fmt::print(stderr, "{} signers, run {}: {}\n", n, round + 1, r.failure);
        failed = true;
        continue;
      }
      millis.push_back(r.latency->count() / 1000.0);
    }
    if (millis.empty()) continue;
    std::ranges::sort(millis);
    fmt::print("{:>8}  {:>5}  {:>9.1f} ms  {:>9.1f} ms  {:>9.1f} ms  {:>10} KiB\n", n,
               millis.size(), millis.front(), millis[millis.size() / 2], millis.back(), rss);
    std::fflush(stdout);
  }
  return failed ? 1 : 0;
} catch (const std::exception& e) {
  fmt::print(stderr, "epoch_latency: {}\n", e.what());
  return 2;
}
