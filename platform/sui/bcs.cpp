/*
 * Encodes and decodes BCS. Writer appends to one growing buffer, and Reader walks a span with a
 * cursor. Every Reader read goes through take, which checks the bytes left and sets the sticky
 * failure.
 */
#include "platform/sui/bcs.hpp"

namespace tolvik::sui::bcs {

void Writer::uleb128(std::uint64_t v) {
  // For example, 300 is written as 0xAC 0x02: the low seven bits with the high bit set, then 300
  // >> 7 = 2.
  while (v >= 0x80) {
    out_.push_back(static_cast<std::uint8_t>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out_.push_back(static_cast<std::uint8_t>(v));
}

void Writer::bytes(std::span<const std::uint8_t> b) {
  uleb128(b.size());
  fixed(b);
}

void Writer::str(std::string_view s) {
  uleb128(s.size());
  out_.insert(out_.end(), s.begin(), s.end());
}

bool Reader::take(std::size_t n) noexcept {
  // Subtracting from the size, rather than adding to pos_, means a huge n cannot wrap around.
  if (!ok_ || in_.size() - pos_ < n) {
    ok_ = false;
    return false;
  }
  pos_ += n;
  return true;
}

std::uint64_t Reader::le(unsigned n) noexcept {
  if (!take(n)) return 0;
  std::uint64_t v = 0;
  for (unsigned i = 0; i < n; ++i) v |= std::uint64_t{in_[pos_ - n + i]} << (8 * i);
  return v;
}

bool Reader::boolean() noexcept {
  const auto v = u8();
  if (v > 1) fail();
  return v == 1;
}

std::uint32_t Reader::uleb128() noexcept {
  std::uint64_t v = 0;
  for (unsigned shift = 0; shift < 35; shift += 7) {
    const auto b = u8();
    if (!ok_) return 0;
    v |= std::uint64_t{b & 0x7fu} << shift;
    if ((b & 0x80) == 0) {
      // A zero last byte after the first group is redundant, as in 0x80 0x00 for zero. Such a byte
      // is refused, as is a value above 2^32 - 1.
      if ((b == 0 && shift > 0) || v > 0xffffffffu) break;
      return static_cast<std::uint32_t>(v);
    }
  }
  fail();
  return 0;
}

std::uint32_t Reader::count() noexcept {
  const auto n = uleb128();
  if (n > in_.size() - pos_) fail();
  return ok_ ? n : 0;
}

std::vector<std::uint8_t> Reader::bytes() {
  const auto n = count();
  if (!take(n)) return {};
  return {in_.begin() + static_cast<std::ptrdiff_t>(pos_ - n),
          in_.begin() + static_cast<std::ptrdiff_t>(pos_)};
}

std::string Reader::str() {
  const auto b = bytes();
  return {b.begin(), b.end()};
}

}  // namespace tolvik::sui::bcs
