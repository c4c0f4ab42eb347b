/*
 * Computes SHA-256 through OpenSSL's EVP digest interface, with the context and the first
 * failure's cause kept together in one heap-held Ctx. After a failure, each later step is skipped,
 * so the cause that result gives is the earliest one. hashv runs the whole sequence for a single
 * buffer.
 */
#include "sdk/src/sha256_hasher.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <optional>

#include "platform/core/openssl_reason.hpp"

namespace orvane_sha256_hasher {

using tolvik::openssl_reason;

std::string HashError::display() const { return "SHA-256 unavailable: " + cause; }

struct Hasher::Ctx {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  std::optional<std::string> failed;  // the first failure's cause

  ~Ctx() { EVP_MD_CTX_free(md); }
  void check(int ok) {
    // Only the first non-success records a cause; later failures cannot overwrite it.
    if (ok != 1 && !failed) failed = openssl_reason();
  }
};

Hasher::Hasher() : ctx_(std::make_unique<Ctx>()) {
  // Empties this thread's OpenSSL error queue first, so older unrelated entries are gone before
  // any step here can fail.
  ERR_clear_error();
  if (ctx_->md == nullptr) {
    ctx_->check(0);
    return;
  }
  ctx_->check(EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr));
}
Hasher::~Hasher() = default;
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;

void Hasher::hash(std::span<const std::uint8_t> bytes) noexcept {
  if (ctx_->failed) return;
  ctx_->check(EVP_DigestUpdate(ctx_->md, bytes.data(), bytes.size()));
}

std::expected<Hash, HashError> Hasher::result() && noexcept {
  if (!ctx_->failed) {
    Hash out{};
    unsigned int len = 0;
    ctx_->check(EVP_DigestFinal_ex(ctx_->md, out.data(), &len));
    if (!ctx_->failed) return out;
  }
  return std::unexpected(HashError{std::move(*ctx_->failed)});
}

std::expected<Hash, HashError> hashv(std::span<const std::uint8_t> bytes) {
  Hasher h;
  h.hash(bytes);
  return std::move(h).result();
}

}  // namespace orvane_sha256_hasher
