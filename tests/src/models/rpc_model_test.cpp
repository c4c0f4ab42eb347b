/*
 * Tests the readers for JSON-RPC answers. read_signatures_answer takes an already parsed
 * boost::json value, while read_proof_answer takes the body text and reports errors with line and
 * column. Accepted cases cover object and array forms of the envelope, result and context, member
 * order, extra members and the i32 id range. Rejected cases check the exact message, which names
 * the expected type at the level that failed.
 */
#include "src/models/rpc_model.hpp"

#include <boost/json/parse.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tolvik::json {
// Lets gtest print a mismatched Error in its debug form.
void PrintTo(const Error& e, std::ostream* os) { *os << e.debug(); }
}  // namespace tolvik::json

namespace {

using tolvik::json::Error;
using tolvik::models::rpc_model::Context;
using tolvik::models::rpc_model::read_proof_answer;
using tolvik::models::rpc_model::read_signatures_answer;
using tolvik::models::rpc_model::SignaturesAnswer;

constexpr const char* kPayload =
    R"({"merkle_root":"r","epoch":5,"bls_pubkeys":["k"],"bls_signatures":["s"],"bump":1})";

// A signatures answer with the members given; `{p}` stands for the payload.
std::string answer(std::string_view shape) {
  // The named argument p fills {p} with the payload. Every other brace in a shape is doubled so
  // that fmt prints it as a literal brace.
  return fmt::format(fmt::runtime(shape), fmt::arg("p", kPayload));
}

// The expected reading of any shape built from kPayload: version "2.0", id 1, context ("2.1.6", 9)
// and the payload's five values.
const SignaturesAnswer kAnswer{"2.0", 1, {Context{"2.1.6", 9}, {"r", 5, {"k"}, {"s"}, 1}}};

TEST(SignaturesAnswerEnvelope, ReadsTheEnvelopeInEveryAcceptedForm) {
  struct Case {
    const char* what;
    const char* shape;
    SignaturesAnswer expected;
  };
  const Case cases[] = {
      {"object form",
       R"({{"jsonrpc":"2.0","id":1,"result":{{"context":{{"apiVersion":"2.1.6","slot":9}},"value":{p}}}}})",
       kAnswer},
      {"any order, further members at every level",
       R"({{"result":{{"value":{p},"x":[1],"context":{{"slot":9,"n":null,"apiVersion":"2.1.6"}}}},"error":{{"code":1}},"id":1,"jsonrpc":"2.0"}})",
       kAnswer},
      {"array forms", R"(["2.0",1,[["2.1.6",9],{p}]])", kAnswer},
      {"a repeated id keeps its last value",
       R"({{"jsonrpc":"2.0","id":7,"result":{{"context":{{"apiVersion":"2.1.6","slot":9}},"value":{p}}},"id":1}})",
       kAnswer},
      {"widest id, other texts taken as they are",
       R"({{"jsonrpc":"1.0","id":-2147483648,"result":{{"context":{{"apiVersion":"","slot":0}},"value":{p}}}}})",
       SignaturesAnswer{"1.0", -2147483647 - 1, {Context{"", 0}, kAnswer.result.value}}},
      {"largest id", R"({{"jsonrpc":"2.0","id":2147483647,"result":[["2.1.6",9],{p}]}})",
       SignaturesAnswer{"2.0", 2147483647, kAnswer.result}},
  };
  // The lowest id is written as -2147483647 - 1 because 2147483648 alone does not fit an int. Both
  // int extremes are accepted, and any other text in jsonrpc or apiVersion, even an empty one, is
  // kept as it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The repeated-id shape goes through boost::json::parse before the reader sees it, whereas
    // read_proof_answer reads the text itself and rejects a second id.
    auto got = read_signatures_answer(boost::json::parse(answer(c.shape)));
    ASSERT_TRUE(got) << got.error().display();
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(SignaturesAnswerEnvelope, RejectsMalformedEnvelopesNamingTheLevel) {
  struct Case {
    const char* shape;
    const char* message;
  };
  const Case cases[] = {
      {R"({{"jsonrpc":"2.0","id":2147483648,"result":null}})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({{"jsonrpc":"2.0","id":-2147483649,"result":null}})",
       "invalid value: integer `-2147483649`, expected i32"},
      {R"({{"jsonrpc":"2.0","id":"1","result":null}})",
       R"(invalid type: string "1", expected i32)"},
      {R"({{"jsonrpc":"2.0","id":1.5,"result":null}})",
       "invalid type: floating point `1.5`, expected i32"},
      {R"({{"jsonrpc":"2.0","id":null,"error":{{"code":-32000,"message":"x"}}}})",
       "invalid type: null, expected i32"},
      {R"({{"jsonrpc":"2.0","id":1,"error":{{"code":-32000,"message":"Quorum"}}}})",
       "missing field `result`"},
      {R"({{"jsonrpc":"2.0","id":1,"result":{{"context":{{"apiVersion":"v","slot":-1}},"value":{p}}}}})",
       "invalid value: integer `-1`, expected u64"},
      {R"({{"jsonrpc":"2.0","id":1,"result":{{"context":{{}},"value":{p}}}}})",
       "missing field `apiVersion`"},
      {R"({{"jsonrpc":"2.0","id":1,"result":{{"value":{p}}}}})", "missing field `context`"},
      {R"({{"jsonrpc":"2.0","id":1,"result":null}})",
       "invalid type: null, expected struct RpcResult"},
      {R"({{"jsonrpc":"2.0","id":1,"result":{{"context":["v",1],"value":null}}}})",
       "invalid type: null, expected struct GetBlsMerkleRootSignaturesResponse"},
      {R"({{"jsonrpc":"2.0","id":1,"result":{{"context":5,"value":{p}}}}})",
       "invalid type: integer `5`, expected struct Context"},
      {R"({{"jsonrpc":2.0,"id":1,"result":null}})",
       "invalid type: floating point `2.0`, expected a string"},
      {R"(["2.0",1])", "invalid length 2, expected struct GenericRpcResponse with 3 elements"},
      {R"(["2.0",1,[["v",1,2],{p}]])", "invalid length 3, expected fewer elements in array"},
      {R"(["2.0",1,[["v",1]]])", "invalid length 1, expected struct RpcResult with 2 elements"},
      {"true", "invalid type: boolean `true`, expected struct GenericRpcResponse"},
      {"null", "invalid type: null, expected struct GenericRpcResponse"},
  };
  // The id must be an integer within i32: one past either end, a string, a float and null are each
  // rejected. An error answer with a valid id fails on its missing result.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    auto got = read_signatures_answer(boost::json::parse(answer(c.shape)));
    ASSERT_FALSE(got);
    // These errors carry only a message, since an already parsed value has no text position.
    EXPECT_EQ(got.error(), Error(c.message));
  }
}

TEST(ProofAnswerEnvelope, ReadsTheBodyText) {
  const char* body =
      R"({"jsonrpc":"2.0","id":1,"result":{"context":{"apiVersion":"2.1.6","slot":9},"value":{"leaf_index":4,"proof_hashes":["a","b"],"epoch":5}}})";
  // Whitespace before and after the single answer is accepted.
  for (const std::string& text : {std::string(body), " \r\n" + std::string(body) + "\n\t "}) {
    auto got = read_proof_answer(text);
    ASSERT_TRUE(got) << got.error().display();
    EXPECT_EQ(got->id, 1);
    EXPECT_EQ(got->result.context, (Context{"2.1.6", 9}));
    EXPECT_EQ(got->result.value.leaf_index, 4u);
    EXPECT_EQ(got->result.value.proof_hashes, (std::vector<std::string>{"a", "b"}));
  }
  // In array form the proof value is [leaf_index, proof_hashes, epoch], so [4,[],5] gives epoch 5.
  auto arrays = read_proof_answer(R"(["2.0",1,[["v",2],[4,[],5]]])");
  ASSERT_TRUE(arrays) << arrays.error().display();
  EXPECT_EQ(arrays->result.value.epoch, 5u);
}

TEST(ProofAnswerEnvelope, RejectsBodiesThatAreNotExactlyOneAnswer) {
  struct Case {
    const char* what;
    std::string body;
    Error expected;
  };
  const std::string ok = R"(["2.0",1,[["v",2],[4,[],5]]])";  // 28 bytes
  const Case cases[] = {
      {"empty body", "", Error("EOF while parsing a value", 1, 1)},
      {"a further character", ok + " x", Error("trailing characters", 1, 30)},
      {"two answers in a row", ok + ok, Error("trailing characters", 1, 29)},
      {"id twice", R"({"jsonrpc":"2.0","id":1,"id":1,"result":null})",
       Error("duplicate field `id`", 1, 25)},
      {"payload key twice",
       "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"context\":[\"v\",2],\n\"value\":{\"epoch\":1,"
       "\"epoch\":1}}}",
       Error("duplicate field `epoch`", 2, 20)},
      {"context of three elements", R"(["2.0",1,[["v",2,3],[4,[],5]]])",
       Error("trailing characters", 1, 18)},
      {"error answer",
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found"}})",
       Error("missing field `result`", 1, 77)},
      {"value null", R"(["2.0",1,[["v",2],null]])",
       Error("invalid type: null, expected struct BlsMerkleProofResponse", 1, 19)},
  };
  // Positions are 1-based line and column. ok is 28 bytes, so in ok + " x" the x sits at column
  // 30, and in ok + ok the second answer starts at column 29. A repeated key is reported at its
  // opening quote, as at column 25 for the second id. An error answer fails at column 77, its
  // closing brace, and a three-element context fails at column 18, its third element.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = read_proof_answer(c.body);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.expected);
  }
}

}  // namespace
