// BN254 costs per operation and per aggregation flow, each printed beside its
// target (single core). Operations are chained where the result can feed the
// next call, so latency is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "alt-bn128-bls/src/g2_point.hpp"
#include "bls/sdk/src/bls_pubkey.hpp"
#include "bls/sdk/src/bls_signature.hpp"
#include "curves/bn254/src/compression.hpp"
#include "curves/bn254/src/encoding.hpp"
#include "curves/bn254/src/subgroup.hpp"

namespace {

using namespace orvane_bn254::arith;
namespace encoding = orvane_bn254::encoding;
namespace codec = orvane_bn254::compression::target_arch;

// The machine is shared: besides mean and median, report the fastest of the
// repetitions, the figure least disturbed by other work.
void Repeated(benchmark::internal::Benchmark* b) {
  // Each benchmark runs five repetitions, and only the aggregates are printed: mean, median,
  // deviation and the added min.
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

Fq random_fq(std::mt19937_64& rng) {
  for (;;) {
    // The top word is masked to 62 bits. Any value that from_canonical still rejects is thrown
    // away and a new one is drawn, so the loop ends on the first accepted value.
    if (auto v = Fq::from_canonical({rng(), rng(), rng(), rng() & 0x3fffffffffffffff})) return *v;
  }
}

G2Affine g2_generator() {
  const std::array<std::uint8_t, 64> compressed = {
      0x19, 0x8e, 0x93, 0x93, 0x92, 0x0d, 0x48, 0x3a, 0x72, 0x60, 0xbf, 0xb7, 0x31,
      0xfb, 0x5d, 0x25, 0xf1, 0xaa, 0x49, 0x33, 0x35, 0xa9, 0xe7, 0x12, 0x97, 0xe4,
      0x85, 0xb7, 0xae, 0xf3, 0x12, 0xc2, 0x18, 0x00, 0xde, 0xef, 0x12, 0x1f, 0x1e,
      0x76, 0x42, 0x6a, 0x00, 0x66, 0x5e, 0x5c, 0x44, 0x79, 0x67, 0x43, 0x22, 0xd4,
      0xf7, 0x5e, 0xda, 0xdd, 0x46, 0xde, 0xbd, 0x5c, 0xd9, 0x92, 0xf6, 0xed};
  // The result is dereferenced unchecked, so these fixed bytes must decompress; every key from
  // g2_keys is built from this point.
  return *encoding::decompress_g2(compressed);
}

// `n` distinct keys of G2: random multiples of the generator, compressed.
std::vector<orvane_bls_sdk::BlsPubkey> g2_keys(std::size_t n) {
  // A fixed seed gives the same key set on every run, so results stay comparable.
  std::mt19937_64 rng(1);
  const G2Affine g = g2_generator();
  std::vector<orvane_bls_sdk::BlsPubkey> keys(n);
  for (auto& k : keys) {
    // Two random 64-bit words form the scalar passed to G2::mul.
    const std::uint64_t s[2] = {rng(), rng()};
    encoding::write_g2_compressed(G2::mul(g, s).to_affine(), k.bytes);
  }
  return keys;
}

std::vector<orvane_bls_sdk::BlsSignature> g1_signatures(std::size_t n) {
  std::mt19937_64 rng(2);
  std::vector<orvane_bls_sdk::BlsSignature> sigs;
  while (sigs.size() < n) {
    // g1_from_x yields nothing when x has no root; such draws are skipped, so the loop keeps
    // drawing until it has n signatures. The low bit of rng() chooses which of the two roots is
    // used.
    if (const auto p = encoding::g1_from_x(random_fq(rng), rng() & 1)) {
      orvane_bls_sdk::BlsSignature s;
      encoding::write_g1_compressed(*p, s.bytes);
      sigs.push_back(s);
    }
  }
  return sigs;
}

void FqMultiplication(benchmark::State& state) {
  std::mt19937_64 rng(3);
  Fq a = random_fq(rng);
  const Fq b = random_fq(rng);
  for (auto _ : state) {
    // Feeding each product into the next multiplication makes every iteration wait on the previous
    // one, so latency is measured rather than throughput.
    a = a * b;
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(FqMultiplication)->Apply(Repeated);

void Fq2SquareRoot(benchmark::State& state) {
  std::mt19937_64 rng(4);
  // The start value is a square, so the first sqrt succeeds; r is dereferenced without a check on
  // every pass.
  Fq2 a = Fq2{random_fq(rng), random_fq(rng)}.square();
  for (auto _ : state) {
    const auto r = a.sqrt();
    benchmark::DoNotOptimize(r);
    a = r->square() + r->square();  // keeps a square: 2r^2 is a square in Fq2
  }
}
BENCHMARK(Fq2SquareRoot)->Apply(Repeated)->Unit(benchmark::kMicrosecond);

void G1Decompression(benchmark::State& state) {
  const auto sigs = g1_signatures(64);
  std::size_t i = 0;
  for (auto _ : state) {
    // Cycling through 64 different signatures keeps a single input from being timed over and over.
    benchmark::DoNotOptimize(codec::alt_bn128_g1_decompress(sigs[i++ % sigs.size()].bytes));
  }
}
BENCHMARK(G1Decompression)->Apply(Repeated)->Unit(benchmark::kMicrosecond);

void G2Decompression(benchmark::State& state) {
  const auto keys = g2_keys(64);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(codec::alt_bn128_g2_decompress(keys[i++ % keys.size()].bytes));
  }
  state.SetLabel("target <= 25 us (anchor 24.6 us)");
}
BENCHMARK(G2Decompression)->Apply(Repeated)->Unit(benchmark::kMicrosecond);

void G2SubgroupTestFast(benchmark::State& state) {
  const auto keys = g2_keys(16);
  std::vector<G2Affine> points;
  // Keys are decompressed once, outside the timed loop, so only the subgroup test is measured.
  for (const auto& k : keys) points.push_back(*encoding::decompress_g2(k.bytes));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(is_in_g2(points[i++ % points.size()]));
  state.SetLabel("target <= 50 us (anchor 51 us)");
}
BENCHMARK(G2SubgroupTestFast)->Apply(Repeated)->Unit(benchmark::kMicrosecond);

void G2SubgroupTestPlain(benchmark::State& state) {
  const auto keys = g2_keys(16);
  std::vector<G2Affine> points;
  for (const auto& k : keys) points.push_back(*encoding::decompress_g2(k.bytes));
  std::size_t i = 0;
  // The same points go through the order-based test, whose time serves as a reference for the fast
  // one.
  for (auto _ : state) benchmark::DoNotOptimize(is_in_g2_by_order(points[i++ % points.size()]));
  state.SetLabel("oracle (anchor 168 us)");
}
BENCHMARK(G2SubgroupTestPlain)->Apply(Repeated)->Unit(benchmark::kMicrosecond);

void G2Addition(benchmark::State& state) {
  const auto keys = g2_keys(2);
  // Both keys come from g2_keys, so decompression is expected to succeed and is dereferenced.
  auto a = *orvane_alt_bn128_bls::G2Point::try_from({keys[0].bytes});
  const auto b = *orvane_alt_bn128_bls::G2Point::try_from({keys[1].bytes});
  for (auto _ : state) {
    // Each sum becomes the next left operand, so every call depends on the one before. The
    // dereference relies on every sum staying in G2.
    a = *orvane_alt_bn128_bls::G2Point::checked_add(a, b);
    benchmark::DoNotOptimize(a);
  }
  state.SetLabel("G2Point::checked_add: two operand checks with G2 tests, one sum");
}
BENCHMARK(G2Addition)->Apply(Repeated)->Unit(benchmark::kMicrosecond);

void AggregateKeys(benchmark::State& state) {
  // state.range(0) is the key count: 100 or 1000.
  const auto keys = g2_keys(static_cast<std::size_t>(state.range(0)));
  std::vector<const orvane_bls_sdk::BlsPubkey*> refs;
  for (const auto& k : keys) refs.push_back(&k);
  // The pointer list is built outside the loop, so only the aggregation itself is timed.
  for (auto _ : state) benchmark::DoNotOptimize(orvane_bls_sdk::BlsPubkeyExt::aggregate(refs));
  state.SetLabel(
      state.range(0) == 1000 ? "target <= 60 ms (anchors 430 ms literal, 208 ms fast test)" : "");
}
BENCHMARK(AggregateKeys)->Apply(Repeated)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The fold over the point types, one G2Point::checked_add per key: what the
// aggregation would cost without working on decoded points.
void AggregateKeysPointTypeFold(benchmark::State& state) {
  const auto keys = g2_keys(static_cast<std::size_t>(state.range(0)));
  using orvane_alt_bn128_bls::G2Point;
  for (auto _ : state) {
    std::vector<G2Point> points;
    // Decompressing every key happens inside the timed loop, so each iteration covers decoding as
    // well as the fold. points[0] needs at least one key.
    for (const auto& k : keys) points.push_back(*G2Point::try_from({k.bytes}));
    G2Point sum = points[0];
    for (std::size_t i = 1; i < points.size(); ++i) sum = *G2Point::checked_add(sum, points[i]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(AggregateKeysPointTypeFold)->Apply(Repeated)->Arg(1000)->Unit(benchmark::kMillisecond);

void AggregateSignatures(benchmark::State& state) {
  // Signatures are drawn once before timing; each iteration aggregates the same list.
  const auto sigs = g1_signatures(static_cast<std::size_t>(state.range(0)));
  std::vector<const orvane_bls_sdk::BlsSignature*> refs;
  for (const auto& s : sigs) refs.push_back(&s);
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvane_bls_sdk::BlsSignatureExt::aggregate(refs));
  }
  state.SetLabel(state.range(0) == 1000 ? "target <= 10 ms (anchor 12.3 ms)" : "");
}
BENCHMARK(AggregateSignatures)->Apply(Repeated)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
