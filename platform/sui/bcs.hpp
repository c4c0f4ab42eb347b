// BCS, the Binary Canonical Serialization of Sui: fixed-width little-endian
// integers, ULEB128 lengths, counts and enum tags, raw fixed arrays.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::sui::bcs {

class Writer {
 public:
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v) { le(v, 2); }
  void u32(std::uint32_t v) { le(v, 4); }
  void u64(std::uint64_t v) { le(v, 8); }
  void boolean(bool v) { u8(v ? 1 : 0); }
  // 7 bits per byte, low group first, high bit set on every byte but the last.
  void uleb128(std::uint64_t v);
  // Raw bytes, no length (fixed arrays, addresses).
  void fixed(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  // ULEB128 length, then the bytes (vector<u8>, strings).
  void bytes(std::span<const std::uint8_t> bytes);
  void str(std::string_view s);

  [[nodiscard]] const std::vector<std::uint8_t>& data() const& noexcept { return out_; }
  [[nodiscard]] std::vector<std::uint8_t> take() && noexcept { return std::move(out_); }

 private:
  void le(std::uint64_t v, unsigned n) {
    for (unsigned i = 0; i < n; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> out_;
};

// Reads BCS. A failed read sets a sticky failure, returns zeros and makes
// every later read fail too, so a decoder checks `ok()` once at the end (and
// in loops whose count comes from the input).
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> in) noexcept : in_(in) {}

  std::uint8_t u8() noexcept { return static_cast<std::uint8_t>(le(1)); }
  std::uint16_t u16() noexcept { return static_cast<std::uint16_t>(le(2)); }
  std::uint32_t u32() noexcept { return static_cast<std::uint32_t>(le(4)); }
  std::uint64_t u64() noexcept { return le(8); }
  // Only 0 or 1.
  bool boolean() noexcept;
  // Canonical form only (no redundant trailing groups), at most 2^32 - 1.
  std::uint32_t uleb128() noexcept;
  // A count of items of at least one byte each: fails when more than the bytes left.
  std::uint32_t count() noexcept;
  template <std::size_t N>
  std::array<std::uint8_t, N> fixed() noexcept {
    std::array<std::uint8_t, N> out{};
    if (take(N)) std::copy_n(in_.data() + pos_ - N, N, out.begin());
    return out;
  }
  std::vector<std::uint8_t> bytes();
  std::string str();

  void fail() noexcept { ok_ = false; }
  [[nodiscard]] bool ok() const noexcept { return ok_; }
  [[nodiscard]] bool at_end() const noexcept { return pos_ == in_.size(); }
  [[nodiscard]] std::size_t position() const noexcept { return pos_; }

 private:
  bool take(std::size_t n) noexcept;
  std::uint64_t le(unsigned n) noexcept;
  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace tolvik::sui::bcs
