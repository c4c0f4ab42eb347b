// The EVM keeper's secp256k1 secret key, its public key and its address.
//
// A SecretKey never prints: it has no debug text, no accessor of its bytes, and
// its error texts never quote the input. Its bytes are wiped when it is released.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tolvik::evm {

// 0x04, then X and Y, each 32 bytes big-endian.
using PublicKey = std::array<std::uint8_t, 65>;
// The last 20 bytes of Keccak-256 over X and Y.
using Address = std::array<std::uint8_t, 20>;

enum class SecretKeyError : std::uint8_t {
  Length,      // not exactly 64 characters
  NotHex,      // a character other than 0-9, a-f, A-F
  OutOfRange,  // zero, or not below the group order
};

// Fixed texts; none of them shows the key.
[[nodiscard]] const char* display(SecretKeyError error) noexcept;

class SecretKey {
 public:
  // Reads exactly 64 hex digits, either case, no "0x" prefix, no blanks; the
  // value must lie in 1..n-1 (n the secp256k1 group order). Nothing of a
  // rejected input is kept.
  [[nodiscard]] static std::expected<SecretKey, SecretKeyError> from_hex(
      std::string_view text) noexcept;

  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  SecretKey(SecretKey&& other) noexcept;
  SecretKey& operator=(SecretKey&& other) noexcept;
  ~SecretKey();

  // The uncompressed public key.
  [[nodiscard]] PublicKey public_key() const noexcept;
  // The keeper's address, from the public key.
  [[nodiscard]] Address address() const noexcept;

 private:
  explicit SecretKey(const std::array<std::uint8_t, 32>& bytes) noexcept : bytes_(bytes) {}
  std::array<std::uint8_t, 32> bytes_;
};

// Address of an uncompressed public key: Keccak-256 of its bytes 2 to 65, last 20 bytes.
[[nodiscard]] Address address_of(const PublicKey& key) noexcept;

// "0x" and 40 lower-case hex digits.
[[nodiscard]] std::string address_text(const Address& address);

// Lower-case hex of `bytes`, no prefix.
[[nodiscard]] std::string hex(std::span<const std::uint8_t> bytes);

}  // namespace tolvik::evm
