/*
 * Converts BN254 G1 and G2 points between byte forms and affine points. Readers split the input
 * into 32-byte big-endian words and reject any word not below p; the flag word also yields the
 * infinity and larger-root bits. The compressed decoders rebuild y from x through g1_from_x and
 * g2_from_x, and decompress_g1 and decompress_g2 first check for all-zero input. The writers emit
 * the same layouts, c1 before c0 for Fq2.
 */
#include "curves/bn254/src/encoding.hpp"

#include <algorithm>
#include <array>

namespace orvane_bn254::encoding {
namespace {

using arith::Fq;
using arith::Fq2;
using arith::G1Affine;
using arith::G1Params;
using arith::G2Affine;
using arith::G2Params;

using Word = std::span<const std::uint8_t, 32>;

// The caller must keep offset + 32 within in.size(); the fixed-extent span is formed without a
// check.
std::optional<Fq> read_word(std::span<const std::uint8_t> in, std::size_t offset) noexcept {
  return Fq::from_be_bytes(Word(in.data() + offset, 32));
}

// Reads the flag word at `offset` with its two top bits cleared; gives the flags too.
struct FlagWord {
  Fq value;
  std::uint8_t flags;
};
std::optional<FlagWord> read_flag_word(std::span<const std::uint8_t> in,
                                       std::size_t offset) noexcept {
  std::array<std::uint8_t, 32> word{};
  // Copies the word so the flags can be cleared before the range check without touching the input.
  // For example, a first byte of 0x85 gives flags 0x80 and a value whose top byte is 0x05.
  std::copy_n(in.data() + offset, 32, word.begin());
  const auto flags = static_cast<std::uint8_t>(word[0] & kFlagMask);
  word[0] = static_cast<std::uint8_t>(word[0] & ~kFlagMask);
  const auto value = Fq::from_be_bytes(word);
  // Both flags set is rejected even when the cleared value is below p.
  if (!value || flags == kFlagMask) return std::nullopt;
  return FlagWord{*value, flags};
}

void write_word(const Fq& v, std::span<std::uint8_t> out, std::size_t offset) noexcept {
  v.to_be_bytes(std::span<std::uint8_t, 32>(out.data() + offset, 32));
}

}  // namespace

bool all_zero(std::span<const std::uint8_t> bytes) noexcept {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::optional<G1Affine> read_g1_coordinates(std::span<const std::uint8_t, 64> in) noexcept {
  const auto x = read_word(in, 0);
  const auto y = read_flag_word(in, 32);
  if (!x || !y) return std::nullopt;
  // The identity comes back only after x and the cleared y passed the range check.
  if (y->flags & kInfinityFlag) return G1Affine::identity();
  return G1Affine::point(*x, y->value);
}

std::optional<G2Affine> read_g2_coordinates(std::span<const std::uint8_t, 128> in) noexcept {
  const auto x1 = read_word(in, 0);
  const auto x0 = read_word(in, 32);
  const auto y1 = read_flag_word(in, 64);
  const auto y0 = read_word(in, 96);
  if (!x1 || !x0 || !y1 || !y0) return std::nullopt;
  if (y1->flags & kInfinityFlag) return G2Affine::identity();
  // The bytes hold c1 first, but Fq2 is built as {c0, c1}, so the words are swapped here.
  return G2Affine::point(Fq2{*x0, *x1}, Fq2{*y0, y1->value});
}

std::optional<G1Affine> g1_from_x(const Fq& x, bool larger) noexcept {
  auto y = (x.square() * x + G1Params::kB).sqrt();
  if (!y) return std::nullopt;
  // sqrt returns one root of the pair, which is negated when its order differs from the flag. For
  // y = 0, -y is also 0, so the result is 0 either way.
  if (y->is_larger_than_negation() != larger) *y = -*y;
  return G1Affine::point(x, *y);
}

std::optional<G2Affine> g2_from_x(const Fq2& x, bool larger) noexcept {
  auto y = (x.square() * x + G2Params::kB).sqrt();
  if (!y) return std::nullopt;
  if (y->is_larger_than_negation() != larger) *y = -*y;
  return G2Affine::point(x, *y);
}

std::optional<G1Affine> decode_g1_compressed(std::span<const std::uint8_t, 32> in) noexcept {
  const auto x = read_flag_word(in, 0);
  if (!x) return std::nullopt;
  if (x->flags & kInfinityFlag) return G1Affine::identity();
  return g1_from_x(x->value, (x->flags & kLargerRootFlag) != 0);
}

std::optional<G2Affine> decode_g2_compressed(std::span<const std::uint8_t, 64> in) noexcept {
  const auto x1 = read_flag_word(in, 0);
  const auto x0 = read_word(in, 32);
  if (!x1 || !x0) return std::nullopt;
  if (x1->flags & kInfinityFlag) return G2Affine::identity();
  return g2_from_x(Fq2{*x0, x1->value}, (x1->flags & kLargerRootFlag) != 0);
}

std::optional<G1Affine> decompress_g1(std::span<const std::uint8_t, 32> in) noexcept {
  // Decoding all zeros would try x = 0, and 0^3 + 3 = 3 has no square root, so without this check
  // zeros would fail.
  if (all_zero(in)) return G1Affine::identity();
  return decode_g1_compressed(in);
}

std::optional<G2Affine> decompress_g2(std::span<const std::uint8_t, 64> in) noexcept {
  if (all_zero(in)) return G2Affine::identity();
  return decode_g2_compressed(in);
}

void write_g1(const G1Affine& p, std::span<std::uint8_t, 64> out) noexcept {
  if (p.infinity) {
    // The identity is written as zeros with no flag bits.
    std::fill(out.begin(), out.end(), 0);
    return;
  }
  write_word(p.x, out, 0);
  write_word(p.y, out, 32);
}

void write_g2(const G2Affine& p, std::span<std::uint8_t, 128> out) noexcept {
  if (p.infinity) {
    std::fill(out.begin(), out.end(), 0);
    return;
  }
  write_word(p.x.c1, out, 0);
  write_word(p.x.c0, out, 32);
  write_word(p.y.c1, out, 64);
  write_word(p.y.c0, out, 96);
}

void write_g1_compressed(const G1Affine& p, std::span<std::uint8_t, 32> out) noexcept {
  // Zero-filling first leaves only the flags to OR in. Since x < p < 2^254, the top two bits of
  // the written x are already clear, so the flag never overwrites value bits.
  std::fill(out.begin(), out.end(), 0);
  if (p.infinity) {
    out[0] = kInfinityFlag;
    return;
  }
  write_word(p.x, out, 0);
  if (p.y.is_larger_than_negation()) out[0] |= kLargerRootFlag;
}

void write_g2_compressed(const G2Affine& p, std::span<std::uint8_t, 64> out) noexcept {
  std::fill(out.begin(), out.end(), 0);
  if (p.infinity) {
    out[0] = kInfinityFlag;
    return;
  }
  write_word(p.x.c1, out, 0);
  write_word(p.x.c0, out, 32);
  // The larger-root test uses the Fq2 order (c1 first, then c0 when c1 is zero), which is the same
  // order g2_from_x uses when choosing the root.
  if (p.y.is_larger_than_negation()) out[0] |= kLargerRootFlag;
}

}  // namespace orvane_bn254::encoding
