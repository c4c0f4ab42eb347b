/*
 * Tests decoding of Sui private key texts, signing and verifying against the vectors in keys.json.
 * Valid texts must decode to the listed scheme, flag, public key and address, and the same secret
 * through from_secret must give the same public key. Invalid texts must fail with the right kind
 * and a message that does not quote the text. Signatures must verify and must fail after one
 * flipped bit. ECDSA signatures must have a low s and the high-s twin must be refused.
 */
#include "platform/sui/keys.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/sui/encoding.hpp"
#include "tests/platform/sui/vectors.hpp"

namespace tolvik::sui {
namespace {

using testing::hex;
using testing::str;

// Any name other than the first two maps to Secp256r1, so a misspelt scheme in the vectors gives
// Secp256r1, not a failure here.
SignatureScheme scheme_named(std::string_view n) {
  if (n == "ED25519") return SignatureScheme::Ed25519;
  if (n == "Secp256k1") return SignatureScheme::Secp256k1;
  return SignatureScheme::Secp256r1;
}

TEST(SuiKeys, DecodesEveryValidKeyTextToItsPublicKeyAndAddress) {
  const auto v = testing::load_vectors("keys.json");
  auto cases = v.at("valid").as_array();
  for (const auto& e : v.at("valid_edge").as_array()) cases.push_back(e);
  // At least seven cases are needed, so a cut-down vector file cannot pass with too few keys.
  ASSERT_GE(cases.size(), 7u);
  for (const auto& c : cases) {
    const auto text = str(c.at("suiprivkey"));
    const auto key = KeyPair::from_sui_private_key(text);
    ASSERT_TRUE(key) << text << ": " << key.error().message();
    EXPECT_EQ(key->scheme(), scheme_named(c.at("scheme").as_string())) << text;
    // The scheme's enum value must equal the key text's flag byte.
    EXPECT_EQ(static_cast<int>(key->scheme()), c.at("flag").as_int64());
    EXPECT_EQ(to_hex(key->public_key()), c.at("public_key_hex").as_string()) << text;
    EXPECT_EQ(key->address().to_string(), c.at("address").as_string()) << text;
    // The same secret through the direct constructor gives the same key.
    const auto secret = hex(c.at("secret_key_hex"));
    const auto direct =
        KeyPair::from_secret(key->scheme(), std::span<const std::uint8_t, 32>(secret.data(), 32));
    ASSERT_TRUE(direct);
    EXPECT_EQ(to_hex(direct->public_key()), to_hex(key->public_key()));
  }
}

TEST(SuiKeys, ReadsAnAllUpperCaseTextAsLowerCase) {
  const auto v = testing::load_vectors("keys.json").at("valid_upper_case");
  const auto key = KeyPair::from_sui_private_key(str(v.at("text")));
  ASSERT_TRUE(key);
  EXPECT_EQ(key->address().to_string(), v.at("expected").at("address").as_string());
}

// The 12 characters from offset 11 must not appear in the message. For a "suiprivkey1" text,
// offset 11 is just past the prefix, where the encoded key begins.
TEST(SuiKeys, RejectsEveryInvalidTextWithoutQuotingIt) {
  const auto v = testing::load_vectors("keys.json");
  for (const auto& c : v.at("invalid").as_array()) {
    const auto text = str(c.at("text"));
    const auto key = KeyPair::from_sui_private_key(text);
    ASSERT_FALSE(key) << c.at("reason").as_string();
    const auto msg = key.error().message();
    EXPECT_TRUE(msg.starts_with("invalid Sui private key: ")) << msg;
    // No run of the text's characters long enough to carry key material.
    if (text.size() > 12) {
      EXPECT_EQ(msg.find(text.substr(11, 12)), std::string::npos) << msg;
    }
  }
}

TEST(SuiKeys, ClassifiesWhyAKeyTextIsRefused) {
  const auto v = testing::load_vectors("keys.json");
  std::map<std::string, KeyError::Kind> by_reason = {
      {"human-readable part \"suipubkey\"", KeyError::Kind::WrongPrefix},
      {"payload of 32 bytes (flag + 31-byte secret)", KeyError::Kind::WrongLength},
      {"unknown scheme flag 3", KeyError::Kind::UnknownScheme},
      {"secp256k1 secret equal to the group order n", KeyError::Kind::SecretOutOfRange},
      {"secp256r1 secret equal to the group order n", KeyError::Kind::SecretOutOfRange},
      {"secp256k1 secret 0 (not a valid scalar)", KeyError::Kind::SecretOutOfRange},
  };
  // seen must reach the size of the map at the end, so the vectors must still carry these reasons.
  std::size_t seen = 0;
  for (const auto& c : v.at("invalid").as_array()) {
    const auto it = by_reason.find(str(c.at("reason")));
    if (it == by_reason.end()) continue;
    ++seen;
    EXPECT_EQ(KeyPair::from_sui_private_key(str(c.at("text"))).error().kind, it->second)
        << it->first;
  }
  EXPECT_EQ(seen, by_reason.size());
  // This text fails on its checksum, and the error keeps the bech32 decoder's own error kind.
  const auto m = KeyPair::from_sui_private_key(
      "suiprivkey1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0jqgfe94p");
  EXPECT_EQ(m.error().bech32, bech32::DecodeError::Bech32mChecksum);
}

TEST(SuiKeys, DebugTextShowsThePublicKeyOnly) {
  const auto key = KeyPair::from_sui_private_key(
      "suiprivkey1qqqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0jqa4ffsr");
  ASSERT_TRUE(key);
  // debug_text shows the scheme and the public key in hex, and nothing of the secret.
  EXPECT_EQ(debug_text(*key),
            "KeyPair { scheme: ED25519, public_key: "
            "\"79b5562e8fe654f94078b112e8a98ba7901f853ae695bed7e0e3910bad049664\" }");
}

TEST(SuiKeys, SignaturesVerifyAndTamperingIsCaught) {
  const auto v = testing::load_vectors("keys.json");
  const std::vector<std::uint8_t> msg = {1, 2, 3, 4};
  for (const auto& c : v.at("valid").as_array()) {
    const auto key = KeyPair::from_sui_private_key(str(c.at("suiprivkey"))).value();
    // The signature must verify. Flipping one bit of the message, or one bit of signature byte 10,
    // must each make verify fail.
    auto sig = key.sign(msg);
    EXPECT_TRUE(verify(key.scheme(), key.public_key(), msg, sig)) << c.at("scheme").as_string();
    auto other = msg;
    other[0] ^= 1;
    EXPECT_FALSE(verify(key.scheme(), key.public_key(), other, sig));
    sig[10] ^= 1;
    EXPECT_FALSE(verify(key.scheme(), key.public_key(), msg, sig));
  }
}

// Bytes 32 to 63 of the signature hold s, big-endian. For each of 16 messages, s must have a top
// byte below 0x80, which any s at or below n/2 has, since n < 2^256.
TEST(SuiKeys, EcdsaSignaturesHaveALowSAndAHighSIsRefused) {
  // n of secp256k1 and of P-256, big-endian.
  const std::pair<const char*, const char*> schemes[] = {
      {"suiprivkey1qyqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0jq82ukn5",
       "fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141"},
      {"suiprivkey1qgqsyqcyq5rqwzqfpg9scrgwpugpzysnzs23v9ccrydpk8qarc0jqqz27ky",
       "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551"},
  };
  for (const auto& [text, order_hex] : schemes) {
    const auto key = KeyPair::from_sui_private_key(text).value();
    const auto n = from_hex(order_hex).value();
    for (std::uint8_t i = 0; i < 16; ++i) {
      const std::vector<std::uint8_t> msg = {i};
      auto sig = key.sign(msg);
      EXPECT_LT(sig[32], 0x80) << "s above n/2";
      // s' = n - s is the other valid signature; the chain refuses it.
      int borrow = 0;
      for (int j = 31; j >= 0; --j) {
        const int d =
            n[static_cast<std::size_t>(j)] - sig[static_cast<std::size_t>(32 + j)] - borrow;
        sig[static_cast<std::size_t>(32 + j)] = static_cast<std::uint8_t>(d & 0xff);
        borrow = d < 0 ? 1 : 0;
      }
      // n - s gives the same signature in the high-s form, and verify must refuse it.
      EXPECT_FALSE(verify(key.scheme(), key.public_key(), msg, sig));
    }
  }
}

}  // namespace
}  // namespace tolvik::sui
