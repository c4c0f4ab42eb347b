/*
 * Computes Keccak-256 with Crypto++'s Keccak_256, one Update and Final per call; the text overload
 * hashes the string's bytes through the span overload.
 */
#include "platform/evm/keccak.hpp"

#include <cryptopp/keccak.h>

namespace tolvik::evm {

Digest keccak256(std::span<const std::uint8_t> data) noexcept {
  static_assert(CryptoPP::Keccak_256::DIGESTSIZE == std::tuple_size_v<Digest>);
  Digest out{};
  CryptoPP::Keccak_256 hash;
  hash.Update(data.data(), data.size());
  hash.Final(out.data());
  return out;
}

Digest keccak256(std::string_view text) noexcept {
  return keccak256(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace tolvik::evm
