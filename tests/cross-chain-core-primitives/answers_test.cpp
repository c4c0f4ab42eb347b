/*
 * Checks how the two RPC answer readers turn JSON into response structs. signatures_from_value
 * takes an already parsed boost::json value. It accepts either an object whose fields appear in
 * any order among extra keys, or a five-element array in field order; its errors carry a message
 * only. proof_from_text reads raw text and accepts the same two shapes for a three-field proof.
 * Its errors carry a line and column, and it enforces a fixed memory limit on the answer. Failing
 * cases are compared against a whole Error value.
 */
#include "cross-chain-core-primitives/src/rpc/request.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

namespace tolvik::json {
// Lets gtest print an Error through its debug text when an EXPECT_EQ on errors fails.
void PrintTo(const Error& e, std::ostream* os) { *os << e.debug(); }
}  // namespace tolvik::json

namespace {

using orvane_cross_chain_core_primitives::rpc::request::BlsMerkleProofResponse;
using orvane_cross_chain_core_primitives::rpc::request::GetBlsMerkleRootSignaturesResponse;
using orvane_cross_chain_core_primitives::rpc::request::proof_from_text;
using orvane_cross_chain_core_primitives::rpc::request::signatures_from_value;
using tolvik::json::Error;

// Field order, as the array form uses it: root, epoch, keys, signatures, bump.
const GetBlsMerkleRootSignaturesResponse kSignatures{"root", 5, {"k1", "k2"}, {"s1"}, 255};

TEST(SignaturesAnswer, ReadsEveryAcceptedForm) {
  struct Case {
    const char* text;
    GetBlsMerkleRootSignaturesResponse expected;
  };
  // The last case reaches the edges. Its epoch, 18446744073709551615, is 2^64 - 1, the largest
  // u64. It also has bump 0, an empty root and an empty key list beside a three-entry signature
  // list.
  const Case cases[] = {
      {R"({"merkle_root":"root","epoch":5,"bls_pubkeys":["k1","k2"],"bls_signatures":["s1"],"bump":255})",
       kSignatures},
      // any order, further keys of any shape
      {R"({"bump":255,"x":{"epoch":-1},"bls_signatures":["s1"],"y":[1,[2]],"bls_pubkeys":["k1","k2"],"z":null,"epoch":5,"merkle_root":"root"})",
       kSignatures},
      {R"(["root",5,["k1","k2"],["s1"],255])", kSignatures},
      // empty texts and lists, lists of different lengths, the widest values
      {R"({"merkle_root":"","epoch":18446744073709551615,"bls_pubkeys":[],"bls_signatures":["a","b","c"],"bump":0})",
       GetBlsMerkleRootSignaturesResponse{"", 18446744073709551615u, {}, {"a", "b", "c"}, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = signatures_from_value(boost::json::parse(c.text));
    ASSERT_TRUE(got) << got.error().display();
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(SignaturesAnswer, RejectsMalformedPayloadsWithoutPosition) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  // Bump 256 is one past the largest u8. 1e3 is rejected as the float 1000.0 even though its value
  // is whole. A sixth array element gives a length error rather than being ignored. An object
  // missing several fields names the first one in field order, merkle_root.
  const Case cases[] = {
      {"bump above a byte", R"(["r",5,[],[],256])", "invalid value: integer `256`, expected u8"},
      {"negative bump", R"(["r",5,[],[],-1])", "invalid value: integer `-1`, expected u8"},
      {"bump with a fraction", R"(["r",5,[],[],1.0])",
       "invalid type: floating point `1.0`, expected u8"},
      {"negative epoch", R"(["r",-1,[],[],1])", "invalid value: integer `-1`, expected u64"},
      {"epoch with an exponent", R"(["r",1e3,[],[],1])",
       "invalid type: floating point `1000.0`, expected u64"},
      {"epoch as text", R"(["r","5",[],[],1])", R"(invalid type: string "5", expected u64)"},
      {"number in a key list", R"(["r",5,["k",1],[],1])",
       "invalid type: integer `1`, expected a string"},
      {"key list not a list", R"(["r",5,"k",[],1])",
       R"(invalid type: string "k", expected a sequence)"},
      {"root not text", R"([null,5,[],[],1])", "invalid type: null, expected a string"},
      {"two elements", R"(["r",5])",
       "invalid length 2, expected struct GetBlsMerkleRootSignaturesResponse with 5 elements"},
      {"six elements", R"(["r",5,[],[],1,0])",
       "invalid length 6, expected fewer elements in array"},
      {"a text", R"("r")",
       R"(invalid type: string "r", expected struct GetBlsMerkleRootSignaturesResponse)"},
      {"null", "null", "invalid type: null, expected struct GetBlsMerkleRootSignaturesResponse"},
      {"first missing key", R"({"epoch":5,"bump":1})", "missing field `merkle_root`"},
      {"missing bump", R"({"merkle_root":"r","epoch":5,"bls_pubkeys":[],"bls_signatures":[]})",
       "missing field `bump`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = signatures_from_value(boost::json::parse(c.text));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), Error(c.message));
  }
}

TEST(ProofAnswer, ReadsEveryAcceptedFormFromText) {
  // Accepted forms include surrounding whitespace and a trailing newline. They also include an
  // unknown key whose object repeats "epoch", which is not reported as a duplicate.
  const BlsMerkleProofResponse proof{3, {"h1", "h2"}, 9};
  for (const char* text :
       {R"({"leaf_index":3,"proof_hashes":["h1","h2"],"epoch":9})",
        R"( {"epoch":9,"x":{"epoch":"no","epoch":1},"proof_hashes":["h1","h2"],"leaf_index":3} )",
        "[3,[\"h1\",\"h2\"],9]\n"}) {
    SCOPED_TRACE(text);
    auto got = proof_from_text(text);
    ASSERT_TRUE(got) << got.error().display();
    EXPECT_EQ(*got, proof);
  }
}

TEST(ProofAnswer, RejectsMalformedTextWithLineAndColumn) {
  struct Case {
    const char* what;
    const char* text;
    Error expected;
  };
  // Worked positions. In {"leaf_index":3,"proof_hashes":[]} column 34 is the closing brace, where
  // the missing epoch is reported. In "[3,[]]" column 6 is the closing bracket. In
  // "[3,[],9,\"x\"]" column 9 is the quote of the fourth element, reported as trailing characters.
  // 2^64 exceeds u64 and is reported as a float at column 2, its first digit.
  const Case cases[] = {
      {"epoch missing though unused", R"({"leaf_index":3,"proof_hashes":[]})",
       Error("missing field `epoch`", 1, 34)},
      {"leaf_index named before epoch", R"({"proof_hashes":[]})",
       Error("missing field `leaf_index`", 1, 19)},
      {"proof_hashes twice",
       "{\"leaf_index\":3,\n\"proof_hashes\":[],\n\"proof_hashes\":[],\"epoch\":1}",
       Error("duplicate field `proof_hashes`", 3, 1)},
      {"a text", R"("proof")",
       Error(R"(invalid type: string "proof", expected struct BlsMerkleProofResponse)", 1, 1)},
      {"two elements", "[3,[]]",
       Error("invalid length 2, expected struct BlsMerkleProofResponse with 3 elements", 1, 6)},
      {"four elements", "[3,[],9,\"x\"]", Error("trailing characters", 1, 9)},
      {"leaf_index beyond 64 bits", "[18446744073709551616,[],9]",
       Error("invalid type: floating point `1.8446744073709552e+19`, expected u64", 1, 2)},
      {"hash not text", "[3,[\"h\",7],9]",
       Error("invalid type: integer `7`, expected a string", 1, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = proof_from_text(c.text);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.expected);
  }
}

// 2.8 million empty hashes, 8 MiB of text, would be 90 MB of texts in a list
// that doubles: reading stops at the answer's memory limit.
TEST(ProofAnswer, StopsAtTheMemoryLimit) {
  std::string text = R"({"leaf_index":3,"epoch":1,"proof_hashes":[)";
  for (int i = 0; i < 2'800'000; ++i) text += i ? R"(,"")" : R"("")";
  text += "]}";
  const auto got = proof_from_text(text);
  ASSERT_FALSE(got);
  // 67108864 bytes is 64 MiB.
  EXPECT_EQ(got.error().message(), "answer larger than its memory limit of 67108864 bytes");
}

}  // namespace
