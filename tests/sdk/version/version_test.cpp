/*
 * Tests the SHA-256 hasher against OpenSSL's one-shot SHA256, then the feature set built on it,
 * then the version that carries part of the feature-set identity. bytes_of gives repeatable input
 * and reference_sha256 gives the expected digest. The feature-set tests read the lazily built
 * FEATURE_NAMES and ID. The last test has eight threads make their first call to ID at once.
 */
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "sdk/src/feature_set.hpp"
#include "sdk/src/sha256_hasher.hpp"
#include "sdk/src/version.hpp"

namespace {

std::vector<std::uint8_t> bytes_of(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // Each byte is i*7+3 cut to eight bits, so i=40 gives 283, stored as 27: the data varies but is
  // the same on every run.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return v;
}

std::array<std::uint8_t, 32> reference_sha256(const std::vector<std::uint8_t>& v) {
  std::array<std::uint8_t, 32> out{};
  SHA256(v.data(), v.size(), out.data());
  return out;
}

}  // namespace

TEST(Hasher, PiecewiseFeedingMatchesOneShotAcrossPaddingBoundaries) {
  // SHA-256 works on 64-byte blocks and its padding needs nine bytes. So 55 is the longest input
  // whose padding fits its last block, and 56 spills into one more block. The lengths sit on both
  // sides of those edges.
  for (const std::size_t n : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 127u, 128u, 1000u}) {
    const auto data = bytes_of(n);
    // The cuts include 0 and n, so one of the two calls feeds an empty span; for n=65 the cuts are
    // 0, 21, 32 and 65.
    for (const std::size_t cut : {std::size_t{0}, n / 3, n / 2, n}) {
      orvane_sha256_hasher::Hasher h;
      h.hash({data.data(), cut});
      h.hash({data.data() + cut, n - cut});
      EXPECT_EQ(std::move(h).result().value(), reference_sha256(data))
          << "n=" << n << " cut=" << cut;
    }
  }
}

TEST(Hasher, KnownDigestOfAbc) {
  const std::vector<std::uint8_t> abc{'a', 'b', 'c'};
  const auto d = orvane_sha256_hasher::hashv(abc);
  ASSERT_TRUE(d) << d.error().display();
  // Only the first and last bytes of the standard digest of "abc" are compared.
  EXPECT_EQ((*d)[0], 0xba);
  EXPECT_EQ((*d)[31], 0xad);
}

TEST(FeatureSet, HoldsDistinctIdsWithDescriptions) {
  const auto& names = orvane_feature_set::FEATURE_NAMES();
  ASSERT_TRUE(names) << names.error().display();
  EXPECT_EQ(names->size(), 207u);
  std::set<std::string_view> descriptions;
  for (const auto& [id, d] : *names) {
    EXPECT_FALSE(d.empty());
    descriptions.insert(d);
  }
  EXPECT_EQ(descriptions.size(), 207u);
}

TEST(FeatureSet, IdentityIsIndependentOfOrderAndMatchesSortedConcatenation) {
  std::vector<orvane_feature_set::FeatureId> ids;
  for (const auto& [id, d] : orvane_feature_set::FEATURE_NAMES().value()) ids.push_back(id);
  auto shuffled = ids;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
  EXPECT_EQ(orvane_feature_set::identity_of(shuffled).value(), orvane_feature_set::ID().value());

  std::sort(ids.begin(), ids.end());
  std::vector<std::uint8_t> concat;
  for (const auto& id : ids) concat.insert(concat.end(), id.begin(), id.end());
  // 207 ids of 32 bytes each give 6624 bytes.
  ASSERT_EQ(concat.size(), 6624u);
  EXPECT_EQ(reference_sha256(concat), orvane_feature_set::ID().value());
}

TEST(Version, DefaultDisplaysVersionAndCarriesFeatureSetPrefix) {
  const auto v = orvane_version::Version::default_version().value();
  EXPECT_EQ(v.display(), "2.1.6");
  const auto& id = orvane_feature_set::ID().value();
  // feature_set is the first four bytes of ID read little-endian, with byte 0 lowest.
  EXPECT_EQ(v.feature_set, std::uint32_t{id[0]} | std::uint32_t{id[1]} << 8 |
                               std::uint32_t{id[2]} << 16 | std::uint32_t{id[3]} << 24);
  EXPECT_EQ(v.extra_code, 3);
  EXPECT_EQ(v.extra_word, 0u);
}

TEST(FeatureSet, ConcurrentFirstUsersSeeOneValue) {
  std::vector<std::array<std::uint8_t, 32>> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = orvane_feature_set::ID().value(); });
  }
  for (auto& t : threads) t.join();
  // Every thread must see the same digest, so a first call racing with others still yields one
  // value.
  for (const auto& s : seen) EXPECT_EQ(s, seen.front());
}
