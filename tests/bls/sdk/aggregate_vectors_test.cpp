// Aggregation, signature parsing and key display against the vector set.
#include <gtest/gtest.h>

#include "bls/sdk/src/bls_pubkey.hpp"
#include "bls/sdk/src/bls_signature.hpp"
#include "platform/core/debug.hpp"
#include "tests/curves/bn254/vectors.hpp"

namespace {

using namespace orvane_bls_sdk;
using bn254_test::array_from_hex;
using bn254_test::from_hex;
using bn254_test::load_cases;
using bn254_test::str;
using bn254_test::to_hex;

// Checks one BlsError against a vector's error object in three ways: numeric kind, debug_text
// variant name and display message. A reordered enum and a changed text both fail here.
void expect_bls_error(const boost::json::object& error, BlsError got, const std::string& id) {
  EXPECT_EQ(static_cast<int>(got), error.at("kind").as_int64()) << id;
  EXPECT_EQ(debug_text(got), error.at("variant").as_string()) << id;
  EXPECT_EQ(display(got), error.at("display").as_string()) << id;
}

// Label for failure messages: the case id followed by its note in parentheses.
std::string id_of(const boost::json::object& c) {
  return str(c, "id") + " (" + str(c, "note") + ")";
}

TEST(AggregateVectors, Keys) {
  // Keys are read as 64-byte arrays and passed as pointers into keys, which is not resized after
  // refs is built. On success, the aggregate's display text is checked along with its bytes.
  for (const auto& c : load_cases("aggregate.json", "BlsPubkeyExt::aggregate")) {
    std::vector<BlsPubkey> keys;
    for (const auto& k : c.at("keys").as_array())
      keys.emplace_back(array_from_hex<64>(k.as_string()));
    std::vector<const BlsPubkey*> refs;
    for (const auto& k : keys) refs.push_back(&k);

    const auto got = BlsPubkeyExt::aggregate(refs);
    const auto& expect = c.at("expect").as_object();
    if (const auto* ok = expect.if_contains("ok")) {
      ASSERT_TRUE(got.has_value()) << id_of(c) << ": " << debug_text(got.error());
      EXPECT_EQ(to_hex(got->bytes), ok->as_string()) << id_of(c);
      EXPECT_EQ(got->display(), expect.at("display").as_string()) << id_of(c);
    } else {
      ASSERT_FALSE(got.has_value()) << id_of(c) << ": gave " << to_hex(got->bytes);
      expect_bls_error(expect.at("error").as_object(), got.error(), id_of(c));
    }
  }
}

// Signatures are 32-byte arrays. Unlike keys, no display text is checked for them.
TEST(AggregateVectors, Signatures) {
  for (const auto& c : load_cases("aggregate.json", "BlsSignatureExt::aggregate")) {
    std::vector<BlsSignature> sigs;
    for (const auto& s : c.at("signatures").as_array())
      sigs.emplace_back(array_from_hex<32>(s.as_string()));
    std::vector<const BlsSignature*> refs;
    for (const auto& s : sigs) refs.push_back(&s);

    const auto got = BlsSignatureExt::aggregate(refs);
    const auto& expect = c.at("expect").as_object();
    if (const auto* ok = expect.if_contains("ok")) {
      ASSERT_TRUE(got.has_value()) << id_of(c) << ": " << debug_text(got.error());
      EXPECT_EQ(to_hex(got->bytes), ok->as_string()) << id_of(c);
    } else {
      ASSERT_FALSE(got.has_value()) << id_of(c) << ": gave " << to_hex(got->bytes);
      expect_bls_error(expect.at("error").as_object(), got.error(), id_of(c));
    }
  }
}

TEST(AggregateVectors, SignaturesAreMadeFromExactly32Bytes) {
  for (const auto& c : load_cases("aggregate.json", "BlsSignature::try_from(bytes)")) {
    // from_hex yields bytes of whatever length the case holds, so the vectors can supply inputs of
    // any length. Failures are compared by kind and by their tolvik::debug::of text, not by
    // display.
    const auto got = BlsSignature::try_from(from_hex(str(c, "input")));
    const auto& expect = c.at("expect").as_object();
    if (const auto* ok = expect.if_contains("ok")) {
      ASSERT_TRUE(got.has_value()) << id_of(c);
      EXPECT_EQ(to_hex(got->bytes), ok->as_string()) << id_of(c);
    } else {
      ASSERT_FALSE(got.has_value()) << id_of(c);
      const auto& error = expect.at("error").as_object();
      EXPECT_EQ(static_cast<int>(got.error()), error.at("kind").as_int64()) << id_of(c);
      EXPECT_EQ(tolvik::debug::of(got.error()), error.at("debug").as_string()) << id_of(c);
    }
  }
}

TEST(AggregateVectors, KeyDisplayAndDebugAreBase58) {
  for (const auto& c : load_cases("aggregate.json", "BlsPubkey display")) {
    // Both the display text and the debug text of a key must equal the same expected string.
    const BlsPubkey key(array_from_hex<64>(str(c, "input")));
    const auto& expected = c.at("expect").at("display").as_string();
    EXPECT_EQ(key.display(), expected) << id_of(c);
    EXPECT_EQ(tolvik::debug::of(key), expected) << id_of(c);
  }
}

TEST(BlsErrorTexts, DisplayIsTheMessageAndDebugTheVariantName) {
  const std::pair<const char*, const char*> texts[] = {
      {"DeserializationFailed", "Deserialization failed"},
      {"InvalidPublicKey", "Invalid BLS public key"},
      {"InvalidSecretKey", "Invalid BLS secret key"},
      {"InvalidBump", "Invalid bump"},
      {"InvalidSignature", "Invalid signature"},
      {"NoPublicKeys", "No public keys provided"},
      {"SecretKeyReconstructionFailed", "Failed to reconstruct secret key"},
      {"SerializationFailed", "Serialization failed"},
      {"SigningFailed", "Message signing failed"},
      {"VerificationFailed", "Signature verification failed"},
      {"Overflow", "Arithmetic overflow"},
  };
  // The table index is the enum value: kind 0 must be DeserializationFailed and kind 10 must be
  // Overflow. Inserting or reordering a BlsError variant shifts every later row and fails here.
  for (std::size_t kind = 0; kind < std::size(texts); ++kind) {
    const auto e = static_cast<BlsError>(kind);
    EXPECT_EQ(debug_text(e), texts[kind].first);
    EXPECT_EQ(display(e), texts[kind].second);
  }
}

}  // namespace
