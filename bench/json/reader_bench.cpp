// The record reader on the answers the poller reads on every poll.
//
// Target: reading the proof answer straight from text is faster than parsing the
// body into a value and reading that (BM_ProofAnswerParseThenRead, the way the
// signatures answer has to go); parse alone is shown as a floor for comparison.
#include <string>

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>
#include <fmt/format.h>

#include "platform/json/read.hpp"
#include "sdk/src/epoch_info.hpp"
#include "src/models/rpc_model.hpp"

namespace {

// A proof answer with `n` 32-byte hashes in base58 (44 characters each).
std::string proof_body(int n) {
  std::string hashes;
  for (int i = 0; i < n; ++i) {
    hashes += fmt::format("{}\"{:0>44}\"", i ? "," : "", i);
  }
  return fmt::format(
      R"({{"jsonrpc":"2.0","id":1,"result":{{"context":{{"apiVersion":"2.1.6","slot":123456789}},)"
      R"("value":{{"leaf_index":17,"proof_hashes":[{}],"epoch":812}}}}}})",
      hashes);
}

// A signatures answer with `n` signers (88-character keys, 44-character signatures).
std::string signatures_body(int n) {
  std::string keys, sigs;
  for (int i = 0; i < n; ++i) {
    keys += fmt::format("{}\"{:0>88}\"", i ? "," : "", i);
    sigs += fmt::format("{}\"{:0>44}\"", i ? "," : "", i);
  }
  return fmt::format(
      R"({{"jsonrpc":"2.0","id":1,"result":{{"context":{{"apiVersion":"2.1.6","slot":123456789}},)"
      R"("value":{{"merkle_root":"{:0>44}","epoch":812,"bls_pubkeys":[{}],"bls_signatures":[{}],"bump":254}}}}}})",
      7, keys, sigs);
}

void BM_ProofAnswerFromText(benchmark::State& state) {
  const std::string body = proof_body(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto answer = tolvik::models::rpc_model::read_proof_answer(body);
    benchmark::DoNotOptimize(answer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ProofAnswerFromText)->Arg(0)->Arg(16)->Arg(256);

void BM_ProofAnswerParseOnly(benchmark::State& state) {
  const std::string body = proof_body(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto value = boost::json::parse(body);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.SetLabel("reference: parse alone, no reading");
}
BENCHMARK(BM_ProofAnswerParseOnly)->Arg(0)->Arg(16)->Arg(256);

void BM_ProofAnswerParseThenRead(benchmark::State& state) {
  using tolvik::models::rpc_model::ProofAnswer;
  const std::string body = proof_body(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto answer = tolvik::json::from_value<ProofAnswer>(boost::json::parse(body));
    benchmark::DoNotOptimize(answer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.SetLabel("reference: parse, then read the value");
}
BENCHMARK(BM_ProofAnswerParseThenRead)->Arg(0)->Arg(16)->Arg(256);

void BM_SignaturesAnswerFromValue(benchmark::State& state) {
  const auto value = boost::json::parse(signatures_body(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto answer = tolvik::models::rpc_model::read_signatures_answer(value);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_SignaturesAnswerFromValue)->Arg(4)->Arg(64);

void BM_EpochInfoFromValue(benchmark::State& state) {
  const auto value = boost::json::parse(
      R"({"absoluteSlot":123456789,"blockHeight":123450000,"epoch":812,"slotIndex":40,"slotsInEpoch":432000,"transactionCount":987654321})");
  for (auto _ : state) {
    auto info = orvane_sdk::epoch_info::from_json(value);
    benchmark::DoNotOptimize(info);
  }
}
BENCHMARK(BM_EpochInfoFromValue);

}  // namespace

BENCHMARK_MAIN();
