#include "sdk/src/sha256_hasher.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <optional>

namespace orvane_sha256_hasher {
namespace {

// The reason of the oldest error OpenSSL has queued on this thread; the queue is emptied.
std::string openssl_reason() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown OpenSSL error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

std::string HashError::display() const { return "SHA-256 unavailable: " + cause; }

struct Hasher::Ctx {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  std::optional<std::string> failed;  // the first failure's cause

  ~Ctx() { EVP_MD_CTX_free(md); }
  void check(int ok) {
    if (ok != 1 && !failed) failed = openssl_reason();
  }
};

Hasher::Hasher() : ctx_(std::make_unique<Ctx>()) {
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
