#include "sdk/src/sha256_hasher.hpp"

#include <cstdlib>

#include <openssl/evp.h>

namespace orvane_sha256_hasher {

struct Hasher::Ctx {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Ctx() { EVP_MD_CTX_free(md); }
};

Hasher::Hasher() : ctx_(std::make_unique<Ctx>()) {
  // Allocation failure of a digest context leaves nothing sensible to do.
  if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr) != 1) std::abort();
}
Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::hash(std::span<const std::uint8_t> bytes) noexcept {
  EVP_DigestUpdate(ctx_->md, bytes.data(), bytes.size());
}

Hash Hasher::result() && noexcept {
  Hash out{};
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctx_->md, out.data(), &len);
  return out;
}

Hash hashv(std::span<const std::uint8_t> bytes) noexcept {
  Hasher h;
  h.hash(bytes);
  return std::move(h).result();
}

}  // namespace orvane_sha256_hasher
