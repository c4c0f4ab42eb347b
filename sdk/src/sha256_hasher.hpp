// orvane_sha256_hasher: a running SHA-256 computation (FIPS 180-4).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace orvane_sha256_hasher {

using Hash = std::array<std::uint8_t, 32>;

// Feed bytes with `hash` any number of times, then take the digest with
// `result`, which ends the computation. Feeding in pieces gives the same
// digest as feeding the concatenation at once.
class Hasher {
 public:
  Hasher();
  ~Hasher();
  Hasher(Hasher&&) noexcept;
  Hasher& operator=(Hasher&&) noexcept;
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void hash(std::span<const std::uint8_t> bytes) noexcept;
  [[nodiscard]] Hash result() && noexcept;

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

// SHA-256 of one byte string.
[[nodiscard]] Hash hashv(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace orvane_sha256_hasher
