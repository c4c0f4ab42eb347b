/*
 * Checks the JSON readers for inner-instruction groups and transaction return data against
 * expected debug text or error messages. Each test walks a table of cases. The first test reads
 * every input both from a parsed value and from raw text, and requires the two results to be
 * equal. The other tests compare only the value reader's result. Expected texts are compared
 * whole, so any change to a reader's messages or debug format fails here.
 */
#include "transaction-status-client-types/src/ui_types.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>

#include "platform/core/debug.hpp"
#include "transaction-status-client-types/src/ui_types_json.hpp"

namespace {

using namespace orvane_transaction_status_client_types;
using tolvik::json::from_text;
using tolvik::json::from_value;

// This is the expected message whenever an instruction fits none of the instruction forms. Errors
// from a single form, such as an out-of-range programIdIndex, are replaced by it, as the reject
// cases show.
constexpr const char* kNoInstruction =
    "data did not match any variant of untagged enum UiInstruction";

// An inner-instruction group holding one instruction.
std::string group(const std::string& instruction) {
  // Wraps one instruction's JSON in an object-form group with index 1, so group("null") yields
  // {"index":1,"instructions":[null]}.
  return R"({"index":1,"instructions":[)" + instruction + "]}";
}

// The rows show that the compiled form wins whenever its keys are present, even with extra keys.
// stackHeight accepts 4294967295, string accounts with programId select the partially decoded
// form, and a group may be a two-element array or hold no instructions.
TEST(UiInnerInstructionsReader, InstructionFormsAreTriedInOrder) {
  struct Case {
    std::string json;
    const char* debug;
  };
  const Case cases[] = {
      // Compiled whenever it reads as one, whatever other keys it has.
      {group(R"({"programIdIndex":2,"accounts":[0,1],"data":"3Bxs","program":"x"})"),
       R"(UiInnerInstructions { index: 1, instructions: [Compiled(UiCompiledInstruction { program_id_index: 2, accounts: [0, 1], data: "3Bxs", stack_height: None })] })"},
      {group(R"({"programIdIndex":0,"accounts":[],"data":"","stackHeight":4294967295})"),
       R"(UiInnerInstructions { index: 1, instructions: [Compiled(UiCompiledInstruction { program_id_index: 0, accounts: [], data: "", stack_height: Some(4294967295) })] })"},
      {group(R"({"program":"spl-memo","programId":"Memo1","parsed":"hi","stackHeight":2})"),
       R"(UiInnerInstructions { index: 1, instructions: [Parsed(Parsed(ParsedInstruction { program: "spl-memo", program_id: "Memo1", parsed: String("hi"), stack_height: Some(2) }))] })"},
      {group(R"({"programId":"Prog1","accounts":["A","B"],"data":"3Bxs"})"),
       R"(UiInnerInstructions { index: 1, instructions: [Parsed(PartiallyDecoded(UiPartiallyDecodedInstruction { program_id: "Prog1", accounts: ["A", "B"], data: "3Bxs", stack_height: None }))] })"},
      // Array forms: four elements make a compiled instruction.
      {R"([255,[[3,[9],"d",null]]])",
       R"(UiInnerInstructions { index: 255, instructions: [Compiled(UiCompiledInstruction { program_id_index: 3, accounts: [9], data: "d", stack_height: None })] })"},
      {R"({"index":0,"instructions":[]})", "UiInnerInstructions { index: 0, instructions: [] }"},
  };
  // Each input must read the same way through both entry points. The value reader's result is
  // checked against the debug text, and the text reader's result must compare equal to it.
  for (const auto& c : cases) {
    auto v = from_value<UiInnerInstructions>(boost::json::parse(c.json));
    // ASSERT ends the case before an empty result is dereferenced. The failing input and its error
    // text are printed to identify the row.
    ASSERT_TRUE(v.has_value()) << c.json << ": " << v.error().display();
    EXPECT_EQ(tolvik::debug::of(*v), c.debug);
    auto t = from_text<UiInnerInstructions>(c.json);
    ASSERT_TRUE(t.has_value()) << c.json << ": " << t.error().display();
    EXPECT_EQ(*t, *v) << c.json;
  }
}

// Errors outside the instruction list keep their own messages. Errors inside it collapse to
// kNoInstruction: a u8 overflow, a negative stackHeight, numeric accounts beside programId, a
// missing parsed value, or null.
TEST(UiInnerInstructionsReader, RejectsMalformedGroups) {
  struct Case {
    std::string json;
    const char* message;
  };
  const Case cases[] = {
      // An index beyond u8 is not inside a union, so its own message shows.
      {R"({"index":256,"instructions":[]})", "invalid value: integer `256`, expected u8"},
      {R"({"instructions":[]})", "missing field `index`"},
      {R"({"index":0,"instructions":{}})", "invalid type: map, expected a sequence"},
      {R"([0])", "invalid length 1, expected struct UiInnerInstructions with 2 elements"},
      // Inside the instruction union only UiInstruction's message survives.
      {group(R"({"programIdIndex":256,"accounts":[0,1],"data":"d"})"), kNoInstruction},
      {group(R"({"programIdIndex":1,"accounts":[0,1],"data":"d","stackHeight":-1})"),
       kNoInstruction},
      {group(R"({"programId":"P","accounts":[1],"data":"d"})"), kNoInstruction},
      {group(R"({"program":"p","programId":"P"})"), kNoInstruction},
      {group("null"), kNoInstruction},
  };
  for (const auto& c : cases) {
    auto r = from_value<UiInnerInstructions>(boost::json::parse(c.json));
    // ASSERT_FALSE stops the case so that error() is never read from a successful result.
    ASSERT_FALSE(r.has_value()) << c.json;
    EXPECT_EQ(r.error().display(), c.message) << c.json;
  }
}

// The data field is a pair of text and encoding. The encoding is accepted as "base64" or as
// {"base64":null}, and the whole record may also be given as a two-element array.
TEST(UiTransactionReturnDataReader, ReadsThePairAndItsEncoding) {
  struct Case {
    const char* json;
    const char* outcome;  // debug text, or the error message
  };
  const Case cases[] = {
      {R"({"programId":"P","data":["AQ==","base64"]})",
       R"(UiTransactionReturnData { program_id: "P", data: ("AQ==", Base64) })"},
      {R"({"programId":"P","data":["",{"base64":null}]})",
       R"(UiTransactionReturnData { program_id: "P", data: ("", Base64) })"},
      {R"(["P",["x","base64"]])",
       R"(UiTransactionReturnData { program_id: "P", data: ("x", Base64) })"},
      {R"({"programId":"P","data":["AQ==","base58"]})",
       "unknown variant `base58`, expected `base64`"},
      {R"({"programId":"P","data":["AQ==",{"base64":1}]})",
       "invalid type: integer `1`, expected unit variant"},
      {R"({"programId":"P","data":["AQ=="]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"programId":"P","data":["AQ==","base64",1]})",
       "invalid length 3, expected fewer elements in array"},
      {R"({"programId":"P","data":"AQ=="})",
       R"(invalid type: string "AQ==", expected a tuple of size 2)"},
      {R"({"data":["AQ==","base64"]})", "missing field `programId`"},
  };
  for (const auto& c : cases) {
    auto r = from_value<UiTransactionReturnData>(boost::json::parse(c.json));
    // One column serves both outcomes: a success becomes debug text and a failure becomes its
    // message. A row expecting an error therefore fails if the input reads successfully.
    EXPECT_EQ(r ? tolvik::debug::of(*r) : r.error().display(), c.outcome) << c.json;
  }
}

}  // namespace
