// orvane_sha256_hasher: a running SHA-256 computation (FIPS 180-4).
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace orvane_sha256_hasher {

using Hash = std::array<std::uint8_t, 32>;

// The hash backend (OpenSSL) could not compute SHA-256, for instance under a
// configuration that loads no usable provider.
struct HashError {
  std::string cause;  // OpenSSL's reason

  // "SHA-256 unavailable: <cause>"
  [[nodiscard]] std::string display() const;
};

// Feed bytes with `hash` any number of times, then take the digest with
// `result`, which ends the computation. Feeding in pieces gives the same
// digest as feeding the concatenation at once. A failure of the backend, at
// any step, is kept and given by `result`; it never ends the process.
class Hasher {
 public:
  Hasher();
  ~Hasher();
  Hasher(Hasher&&) noexcept;
  Hasher& operator=(Hasher&&) noexcept;
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  void hash(std::span<const std::uint8_t> bytes) noexcept;
  [[nodiscard]] std::expected<Hash, HashError> result() && noexcept;

 private:
  struct Ctx;
  std::unique_ptr<Ctx> ctx_;
};

// SHA-256 of one byte string.
[[nodiscard]] std::expected<Hash, HashError> hashv(std::span<const std::uint8_t> bytes);

}  // namespace orvane_sha256_hasher
