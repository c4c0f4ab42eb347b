/*
 * Checks read_simulate_transaction_result through outcome, which yields the result's debug text or
 * the error's display text. Every field of the result may be absent; the reader takes an object
 * with camelCase keys, skipping unknown ones, or a seven-element array, and any failure inside a
 * field fails the whole result. A very large answer is refused once it passes the reader's memory
 * limit.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>

#include "platform/core/debug.hpp"
#include "rpc-client-api/src/response.hpp"

namespace {

using orvane_rpc_client_api::response::read_simulate_transaction_result;

// Debug text of a result with all seven fields None, in the order the debug text prints them.
constexpr const char* kAllAbsent =
    "RpcSimulateTransactionResult { err: None, logs: None, accounts: None, units_consumed: None, "
    "return_data: None, inner_instructions: None, replacement_blockhash: None }";

// The outcome of reading `json`: the result's debug text or the error's display text.
std::string outcome(const std::string& json) {
  // The throwing parse stops on malformed JSON text, so only well-formed values reach the reader.
  auto r = read_simulate_transaction_result(boost::json::parse(json));
  return r ? tolvik::debug::of(*r) : r.error().display();
}

// Explicit nulls read as absent, unknown members are skipped whatever their shape, and an array of
// seven nulls reads like the empty object.
TEST(SimulateResultReader, EveryFieldIsOptional) {
  struct Case {
    const char* json;
    std::string outcome;
  };
  const Case cases[] = {
      {"{}", kAllAbsent},
      {R"({"err":null,"logs":null,"unknown":[1,{"a":2}]})", kAllAbsent},
      {"[null,null,null,null,null,null,null]", kAllAbsent},
      {R"({"logs":["Program log: a","b \"q\""],"unitsConsumed":1400,"extra":true})",
       R"(RpcSimulateTransactionResult { err: None, logs: Some(["Program log: a", "b \"q\""]), accounts: None, units_consumed: Some(1400), return_data: None, inner_instructions: None, replacement_blockhash: None })"},
      // An accounts entry that is null keeps its place as an absent entry.
      {R"({"accounts":[null,{"lamports":1,"data":["AA==","base64"],"owner":"O","executable":false,"rentEpoch":0}]})",
       R"(RpcSimulateTransactionResult { err: None, logs: None, accounts: Some([None, Some(UiAccount { lamports: 1, data: Binary("AA==", Base64), owner: "O", executable: false, rent_epoch: 0, space: None })]), units_consumed: None, return_data: None, inner_instructions: None, replacement_blockhash: None })"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.outcome) << c.json;
}

// unitsConsumed keeps the full u64 maximum; an inner instruction with programIdIndex reads as the
// compiled form and one with programId as partially decoded, and a missing stackHeight prints
// None.
TEST(SimulateResultReader, AFullResultPrintsEveryField) {
  const std::string json = R"({
    "err": {"InstructionError": [1, {"Custom": 6001}]},
    "logs": ["Program P invoke [1]", "Program P failed"],
    "accounts": [null],
    "unitsConsumed": 18446744073709551615,
    "returnData": {"programId": "P", "data": ["AQ==", "base64"]},
    "innerInstructions": [{"index": 0, "instructions": [
        {"programIdIndex": 4, "accounts": [1, 2], "data": "3Bxs", "stackHeight": 2},
        {"programId": "Q", "accounts": ["A"], "data": "x"}]}],
    "replacementBlockhash": {"blockhash": "EkSn", "lastValidBlockHeight": 3090}
  })";
  EXPECT_EQ(
      outcome(json),
      R"(RpcSimulateTransactionResult { err: Some(InstructionError(1, Custom(6001))), logs: Some(["Program P invoke [1]", "Program P failed"]), accounts: Some([None]), units_consumed: Some(18446744073709551615), return_data: Some(UiTransactionReturnData { program_id: "P", data: ("AQ==", Base64) }), inner_instructions: Some([UiInnerInstructions { index: 0, instructions: [Compiled(UiCompiledInstruction { program_id_index: 4, accounts: [1, 2], data: "3Bxs", stack_height: Some(2) }), Parsed(PartiallyDecoded(UiPartiallyDecodedInstruction { program_id: "Q", accounts: ["A"], data: "x", stack_height: None }))] }]), replacement_blockhash: Some(RpcBlockhash { blockhash: "EkSn", last_valid_block_height: 3090 }) })");
}

// A failure anywhere fails the whole result; nothing is skipped or made absent.
TEST(SimulateResultReader, AnyFailureFailsTheWholeResult) {
  struct Case {
    const char* json;
    const char* message;
  };
  // An array must have exactly seven elements: six report the expected count, eight report that
  // fewer elements were expected. Inside nested values the first missing field named is blockhash,
  // an err tag must match its variant's case exactly, programIdIndex 256 is rejected by every
  // instruction form, and only base64 is accepted as a data encoding.
  const Case cases[] = {
      {"null", "invalid type: null, expected struct RpcSimulateTransactionResult"},
      {R"("x")", R"(invalid type: string "x", expected struct RpcSimulateTransactionResult)"},
      {"[null,null,null,null,null,null]",
       "invalid length 6, expected struct RpcSimulateTransactionResult with 7 elements"},
      {"[null,null,null,null,null,null,null,null]",
       "invalid length 8, expected fewer elements in array"},
      {R"({"unitsConsumed":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"replacementBlockhash":{"blockhash":"EkSn"}})", "missing field `lastValidBlockHeight`"},
      {R"({"replacementBlockhash":{}})", "missing field `blockhash`"},
      {R"({"replacementBlockhash":["EkSn"]})",
       "invalid length 1, expected struct RpcBlockhash with 2 elements"},
      {R"({"replacementBlockhash":"EkSn"})",
       R"(invalid type: string "EkSn", expected struct RpcBlockhash)"},
      {R"({"logs":["a",null]})", "invalid type: null, expected a string"},
      {R"({"accounts":[null,{}]})", "missing field `lamports`"},
      {R"({"err":"accountInUse"})",
       "unknown variant `accountInUse`, expected one of `AccountInUse`, `AccountLoadedTwice`, "
       "`AccountNotFound`, `ProgramAccountNotFound`, `InsufficientFundsForFee`, "
       "`InvalidAccountForFee`, `AlreadyProcessed`, `BlockhashNotFound`, `InstructionError`, "
       "`CallChainTooDeep`, `MissingSignatureForFee`, `InvalidAccountIndex`, `SignatureFailure`, "
       "`InvalidProgramForExecution`, `SanitizeFailure`, `ClusterMaintenance`, "
       "`AccountBorrowOutstanding`, `WouldExceedMaxBlockCostLimit`, `UnsupportedVersion`, "
       "`InvalidWritableAccount`, `WouldExceedMaxAccountCostLimit`, "
       "`WouldExceedAccountDataBlockLimit`, `TooManyAccountLocks`, `InvalidRentPayingAccount`, "
       "`WouldExceedMaxVoteCostLimit`, `WouldExceedAccountDataTotalLimit`, `DuplicateInstruction`, "
       "`InsufficientFundsForRent`, `MaxLoadedAccountsDataSizeExceeded`, "
       "`InvalidLoadedAccountsDataSizeLimit`, `ResanitizationNeeded`, "
       "`ProgramExecutionTemporarilyRestricted`, `UnbalancedTransaction`, "
       "`ProgramCacheHitMaxLimit`, `InvalidOpenIdSignature`, `SessionKeyExpired`, "
       "`UnsupportedProgramUpdateInBatchedTransaction`"},
      {R"({"innerInstructions":[{"index":0,"instructions":[{"programIdIndex":256,"accounts":[],"data":""}]}]})",
       "data did not match any variant of untagged enum UiInstruction"},
      {R"({"returnData":{"programId":"P","data":["AQ==","base58"]}})",
       "unknown variant `base58`, expected `base64`"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.message) << c.json;
}

// 174,750 empty logs and 524,289 null accounts, 3.1 MB of text: each `null`
// would become a 152-byte optional account in a list doubling to 1,048,576.
TEST(SimulateResultReader, AccountsPastTheMemoryLimitFailTheResult) {
  std::string json = R"({"logs":[)";
  // The first element is written without a leading comma, so the list stays valid JSON with no
  // trailing comma.
  for (int i = 0; i < 174'750; ++i) json += i ? R"(,"")" : R"("")";
  json += R"(],"accounts":[)";
  // 524,289 is one past 2^19, so a list doubling its capacity grows to 2^20 = 1,048,576 entries;
  // at 152 bytes each that is 159,383,552 bytes, well past the limit named below.
  for (int i = 0; i < 524'289; ++i) json += i ? ",null" : "null";
  json += "]}";
  // 67,108,864 bytes is 64 × 1,048,576; the whole result fails rather than keeping the accounts
  // read so far.
  EXPECT_EQ(outcome(json), "answer larger than its memory limit of 67108864 bytes");
}

}  // namespace
