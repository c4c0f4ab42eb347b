// ECDSA on P-256 with OpenSSL's group arithmetic. OpenSSL 3.0 signs only with
// random nonces, so the RFC 6979 nonce and the signing equation are written here.
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/obj_mac.h>

#include <memory>

#include "platform/sui/ecdsa.hpp"

namespace tolvik::sui::ecdsa::r1 {
namespace {

// These deleters let the unique_ptr aliases free the BN_CTX and EC_POINTs on every early return.
struct BnCtxFree {
  void operator()(BN_CTX* c) const noexcept { BN_CTX_free(c); }
};
struct PointFree {
  void operator()(EC_POINT* p) const noexcept { EC_POINT_free(p); }
};
using CtxPtr = std::unique_ptr<BN_CTX, BnCtxFree>;
using PointPtr = std::unique_ptr<EC_POINT, PointFree>;

// Frames BN_CTX_start/BN_CTX_end.
class Frame {
 public:
  // BIGNUMs from get() belong to the context frame and are released by ~Frame. In each function
  // the Frame is declared after its CtxPtr, so it is destroyed first and BN_CTX_end runs before
  // BN_CTX_free.
  explicit Frame(BN_CTX* c) : c_(c) { BN_CTX_start(c_); }
  ~Frame() { BN_CTX_end(c_); }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  BIGNUM* get() { return BN_CTX_get(c_); }

 private:
  BN_CTX* c_;
};

// Built on the first call and never freed. If creation fails it stays null, and every caller tests
// `!group()` before using it.
const EC_GROUP* group() noexcept {
  static EC_GROUP* const g = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
  return g;
}

// Writes v big-endian, left-padded with zeros to exactly 32 bytes. It returns false when v needs
// more than 32 bytes.
bool to_32(const BIGNUM* v, std::uint8_t* out) noexcept { return BN_bn2binpad(v, out, 32) == 32; }

// 1 <= v < n
bool in_scalar_range(const BIGNUM* v) noexcept {
  return !BN_is_zero(v) && !BN_is_negative(v) && BN_cmp(v, EC_GROUP_get0_order(group())) < 0;
}

using Block = std::array<std::uint8_t, 32>;

// HMAC-SHA256 keyed with the 32-byte block. The 32-byte digest fills `out` exactly.
Block hmac(const Block& key, std::span<const std::uint8_t> data) noexcept {
  Block out{};
  unsigned len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(),
       &len);
  return out;
}

}  // namespace

std::optional<std::array<std::uint8_t, 33>> public_key(
    std::span<const std::uint8_t, 32> secret) noexcept {
  CtxPtr ctx(BN_CTX_new());
  if (!ctx || !group()) return std::nullopt;
  Frame f(ctx.get());
  BIGNUM* d = f.get();
  PointPtr p(EC_POINT_new(group()));
  // The secret is read big-endian and refused when it is 0 or not below n, before any
  // multiplication.
  if (!d || !p || !BN_bin2bn(secret.data(), 32, d) || !in_scalar_range(d) ||
      !EC_POINT_mul(group(), p.get(), d, nullptr, nullptr, ctx.get())) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 33> out{};
  // Compressed output is 33 bytes. Any other returned length, including 0 on failure, gives
  // nullopt.
  if (EC_POINT_point2oct(group(), p.get(), POINT_CONVERSION_COMPRESSED, out.data(), out.size(),
                         ctx.get()) != out.size()) {
    return std::nullopt;
  }
  return out;
}

std::array<std::uint8_t, 64> sign(std::span<const std::uint8_t, 32> secret,
                                  std::span<const std::uint8_t, 32> hash) noexcept {
  std::array<std::uint8_t, 64> out{};
  CtxPtr ctx(BN_CTX_new());
  // Every failure path in sign returns these 64 zero bytes.
  if (!ctx || !group()) return out;
  Frame f(ctx.get());
  BIGNUM* d = f.get();
  BIGNUM* e = f.get();
  BIGNUM* k = f.get();
  BIGNUM* r = f.get();
  BIGNUM* s = f.get();
  BIGNUM* x = f.get();
  BIGNUM* half = f.get();
  PointPtr R(EC_POINT_new(group()));
  const BIGNUM* n = EC_GROUP_get0_order(group());
  if (!half || !R || !BN_bin2bn(secret.data(), 32, d) || !BN_bin2bn(hash.data(), 32, e)) {
    return out;
  }

  // RFC 6979 3.2 with HMAC-SHA256 and qlen = hlen = 256: bits2octets(h) = h mod n.
  Block h1{};
  // A 256-bit hash is below 2^256, and 2n is larger than that because the P-256 order exceeds
  // 2^255. So a single subtraction reduces it mod n. `e` itself stays unreduced, because the
  // modular operations below reduce it.
  if (BN_cmp(e, n) >= 0) {
    if (!BN_sub(x, e, n) || !to_32(x, h1.data())) return out;
  } else {
    std::copy(hash.begin(), hash.end(), h1.begin());
  }
  // This is RFC 6979 steps b and c: V starts as 32 bytes of 0x01 and K as 32 zero bytes.
  Block V;
  V.fill(0x01);
  Block K{};
  // The seed layout is V (32) || tag (1) || secret (32) || h1 (32), which makes 97 bytes.
  std::array<std::uint8_t, 32 + 1 + 32 + 32> seed{};
  // With tag 0x00 this is steps d and e (K = HMAC_K(V||0x00||x||h1), then V = HMAC_K(V)). With tag
  // 0x01 it is steps f and g.
  auto reseed = [&](std::uint8_t tag) {
    std::copy(V.begin(), V.end(), seed.begin());
    seed[32] = tag;
    std::copy(secret.begin(), secret.end(), seed.begin() + 33);
    std::copy(h1.begin(), h1.end(), seed.begin() + 65);
    K = hmac(K, seed);
    V = hmac(K, V);
  };
  reseed(0x00);
  reseed(0x01);

  for (;;) {
    // Step h. Here qlen equals hlen equals 256, so one HMAC output is the whole candidate T, and k
    // = bits2int(T).
    V = hmac(K, V);
    // A candidate is dropped and the loop retries when k is outside 1..n-1, r = x(kG) mod n is 0,
    // or s is 0. BN_mod_inverse overwrites k with its inverse, which the next round replaces
    // anyway.
    if (BN_bin2bn(V.data(), 32, k) && in_scalar_range(k) &&
        EC_POINT_mul(group(), R.get(), k, nullptr, nullptr, ctx.get()) &&
        EC_POINT_get_affine_coordinates(group(), R.get(), x, nullptr, ctx.get()) &&
        BN_nnmod(r, x, n, ctx.get()) && !BN_is_zero(r) &&
        // s = k^-1 (e + r d) mod n
        BN_mod_mul(s, r, d, n, ctx.get()) && BN_mod_add(s, s, e, n, ctx.get()) &&
        BN_mod_inverse(k, k, n, ctx.get()) && BN_mod_mul(s, s, k, n, ctx.get()) && !BN_is_zero(s)) {
      break;
    }
    // The retry input is V || 0x00, 33 bytes. The array is zero-filled, so byte 32 is already
    // 0x00.
    std::array<std::uint8_t, 33> retry{};
    std::copy(V.begin(), V.end(), retry.begin());
    K = hmac(K, retry);
    V = hmac(K, V);
  }

  // This is the low-s rule. When s > floor(n/2), it becomes n - s, which is also a valid signature
  // for the same r. verify refuses the high form.
  if (BN_rshift1(half, n) && BN_cmp(s, half) > 0) BN_sub(s, n, s);
  // r and s are both below n here, so each fits in its 32-byte half.
  to_32(r, out.data());
  to_32(s, out.data() + 32);
  return out;
}

bool verify(std::span<const std::uint8_t> public_key, std::span<const std::uint8_t, 32> hash,
            std::span<const std::uint8_t, 64> signature) noexcept {
  CtxPtr ctx(BN_CTX_new());
  // Only the 33-byte compressed encoding is accepted, matching what public_key produces.
  if (!ctx || !group() || public_key.size() != 33) return false;
  Frame f(ctx.get());
  BIGNUM* e = f.get();
  BIGNUM* r = f.get();
  BIGNUM* s = f.get();
  BIGNUM* w = f.get();
  BIGNUM* u1 = f.get();
  BIGNUM* u2 = f.get();
  BIGNUM* x = f.get();
  BIGNUM* half = f.get();
  PointPtr Q(EC_POINT_new(group()));
  PointPtr R(EC_POINT_new(group()));
  const BIGNUM* n = EC_GROUP_get0_order(group());
  // All range checks come before any arithmetic. r and s must each be in 1..n-1, and s must be at
  // most floor(n/2), so a high-s signature fails even if it would otherwise verify.
  if (!half || !Q || !R ||
      !EC_POINT_oct2point(group(), Q.get(), public_key.data(), public_key.size(), ctx.get()) ||
      !BN_bin2bn(hash.data(), 32, e) || !BN_bin2bn(signature.data(), 32, r) ||
      !BN_bin2bn(signature.data() + 32, 32, s) || !in_scalar_range(r) || !in_scalar_range(s) ||
      !BN_rshift1(half, n) || BN_cmp(s, half) > 0) {
    return false;
  }
  // R = (e/s) G + (r/s) Q; valid when R.x mod n == r.
  if (!BN_mod_inverse(w, s, n, ctx.get()) || !BN_mod_mul(u1, e, w, n, ctx.get()) ||
      !BN_mod_mul(u2, r, w, n, ctx.get()) ||
      !EC_POINT_mul(group(), R.get(), u1, Q.get(), u2, ctx.get()) ||
      EC_POINT_is_at_infinity(group(), R.get()) ||
      !EC_POINT_get_affine_coordinates(group(), R.get(), x, nullptr, ctx.get()) ||
      !BN_nnmod(x, x, n, ctx.get())) {
    return false;
  }
  // The signature holds only when x(R) mod n equals r exactly.
  return BN_cmp(x, r) == 0;
}

}  // namespace tolvik::sui::ecdsa::r1
