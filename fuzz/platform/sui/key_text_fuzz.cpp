// A keeper key text is outside input: decoding must never crash, a decoded key
// must have its scheme's public key length and sign what it verifies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/sui/keys.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto key = tolvik::sui::KeyPair::from_sui_private_key(text);
  if (!key) return 0;
  if (key->public_key().size() != tolvik::sui::public_key_length(key->scheme())) std::abort();
  const auto sig = key->sign(std::span(data, size));
  if (!tolvik::sui::verify(key->scheme(), key->public_key(), std::span(data, size), sig)) {
    std::abort();
  }
  return 0;
}
