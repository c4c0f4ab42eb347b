// Rules of the byte layer that hold for every input, checked on random points.
#include <gtest/gtest.h>

#include "curves/bn254/src/addition.hpp"
#include "curves/bn254/src/compression.hpp"
#include "tests/curves/bn254/arith.hpp"
#include "tests/curves/bn254/vectors.hpp"

namespace {

using namespace orvane_bn254::compression::target_arch;
using namespace bn254_test;
using orvane_bn254::target_arch::alt_bn128_addition;
using orvane_bn254::target_arch::convert_endianness_64;

// Random x words with random larger-root flags: whatever decompresses must
// compress back to the same bytes, in both groups.
TEST(Codec, DecompressedPointsCompressBackToTheirInput) {
  // The fixed seed makes the run repeatable. The closing checks require more than 50 of the 200
  // random x values to decompress in each group, so the round trip is actually exercised.
  std::mt19937_64 rng(11);
  int g1_points = 0;
  int g2_points = 0;
  for (int i = 0; i < 200; ++i) {
    std::array<std::uint8_t, 32> c1{};
    random_fq(rng).to_be_bytes(c1);
    // random_fq stays below p < 2^254, which leaves the top two bits free. Setting 0x80 selects
    // the larger root on about half the inputs.
    if (rng() & 1) c1[0] |= 0x80;
    if (const auto d = alt_bn128_g1_decompress(c1)) {
      ++g1_points;
      const auto back = alt_bn128_g1_compress(*d);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, c1);
    }
    std::array<std::uint8_t, 64> c2{};
    // The 64-byte G2 input holds two independent field elements, one in each half, with the flag
    // again in byte 0.
    random_fq(rng).to_be_bytes(std::span<std::uint8_t, 32>(c2.data(), 32));
    random_fq(rng).to_be_bytes(std::span<std::uint8_t, 32>(c2.data() + 32, 32));
    if (rng() & 1) c2[0] |= 0x80;
    if (const auto d = alt_bn128_g2_decompress(c2)) {
      ++g2_points;
      const auto back = alt_bn128_g2_compress(*d);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, c2);
    }
  }
  EXPECT_GT(g1_points, 50);
  EXPECT_GT(g2_points, 50);
}

// The sum of the byte layer equals the group law, whatever the operands.
TEST(Addition, AgreesWithTheGroupLawOnRandomPoints) {
  std::mt19937_64 rng(12);
  for (int i = 0; i < 50; ++i) {
    const G1Affine p = random_g1_point(rng);
    // One case in five doubles p and one in five adds p to its negation, giving the identity. The
    // other three add an independent random point.
    const G1Affine q = (i % 5 == 0) ? p : (i % 5 == 1) ? p.neg() : random_g1_point(rng);
    std::array<std::uint8_t, 128> in{};
    orvane_bn254::encoding::write_g1(p, std::span<std::uint8_t, 64>(in.data(), 64));
    orvane_bn254::encoding::write_g1(q, std::span<std::uint8_t, 64>(in.data() + 64, 64));
    const auto sum = alt_bn128_addition(in);
    ASSERT_TRUE(sum.has_value());
    std::array<std::uint8_t, 64> expect{};
    // The reference sum comes from the group law and is encoded with the same 64-byte writer as
    // the inputs.
    orvane_bn254::encoding::write_g1(G1::from_affine(p).add(q).to_affine(), expect);
    EXPECT_EQ(to_hex(*sum), to_hex(expect));
  }
}

TEST(ConvertEndianness64, ReversesEach32ByteChunkAndAShorterTailWhole) {
  for (const std::size_t length : {0u, 5u, 32u, 64u, 70u}) {
    std::vector<std::uint8_t> in(length);
    for (std::size_t i = 0; i < length; ++i) in[i] = static_cast<std::uint8_t>(i);
    const auto out = convert_endianness_64(in);
    ASSERT_EQ(out.size(), length);
    for (std::size_t i = 0; i < length; ++i) {
      // For length 70 the chunks are bytes 0-31, 32-63 and the 6-byte tail 64-69. So out[0] equals
      // in[31] and out[64] equals in[69].
      const std::size_t chunk = i / 32 * 32;
      const std::size_t chunk_end = std::min(chunk + 32, length);
      EXPECT_EQ(out[i], in[chunk_end - 1 - (i - chunk)]) << "length " << length << " at " << i;
    }
  }
}

TEST(PodG1, ReadsLittleEndianWordsAndRequiresTheCurve) {
  orvane_bn254::PodG1 generator;  // (1, 2): the low byte of each word comes first
  generator.bytes[0] = 1;
  generator.bytes[32] = 2;
  EXPECT_EQ(orvane_bn254::read_pod_g1(generator), kG1Generator);

  orvane_bn254::PodG1 off_curve = generator;  // (1, 3)
  off_curve.bytes[32] = 3;
  EXPECT_FALSE(orvane_bn254::read_pod_g1(off_curve).has_value());

  // The coordinates (1, 3) are off the curve, yet 0x40 in byte 63 yields the identity. The flag
  // takes precedence over the curve check.
  orvane_bn254::PodG1 flagged = off_curve;  // infinity flag in the top byte of y
  flagged.bytes[63] = 0x40;
  const auto identity = orvane_bn254::read_pod_g1(flagged);
  ASSERT_TRUE(identity.has_value());
  EXPECT_TRUE(identity->infinity);

  // An all-zero PodG1 also reads as the identity.
  EXPECT_TRUE(orvane_bn254::read_pod_g1(orvane_bn254::PodG1{})->infinity);
}

}  // namespace
