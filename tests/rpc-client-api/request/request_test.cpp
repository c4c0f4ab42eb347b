/*
 * Pins RpcRequest's numbering and texts and the JSON-RPC envelope written by build_request_json. A
 * hand-written table ties each fixed request to its index, its debug name and its camelCase wire
 * name, so a reordered or renamed enumerator fails here. Custom requests carry their own method
 * string at index 0, and the builder writes jsonrpc, id, method and params in that order, passing
 * params through unchanged.
 */
#include "rpc-client-api/src/request.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

namespace {

using orvane_rpc_client_api::request::build_request_json;
using orvane_rpc_client_api::request::RpcRequest;

// One expected entry per fixed request: index is what index() must return, variant the debug text,
// wire the display text that the builder writes as the method name.
struct Row {
  RpcRequest request;
  unsigned index;
  std::string_view variant;
  std::string_view wire;
};

// Every fixed method in index order, with its wire name written out by hand.
const Row kFixed[] = {
    {RpcRequest::DeregisterNode, 1, "DeregisterNode", "deregisterNode"},
    {RpcRequest::GetAccountInfo, 2, "GetAccountInfo", "getAccountInfo"},
    {RpcRequest::GetBalance, 3, "GetBalance", "getBalance"},
    {RpcRequest::GetBlock, 4, "GetBlock", "getBlock"},
    {RpcRequest::GetBlockHeight, 5, "GetBlockHeight", "getBlockHeight"},
    {RpcRequest::GetBlockProduction, 6, "GetBlockProduction", "getBlockProduction"},
    {RpcRequest::GetBlocks, 7, "GetBlocks", "getBlocks"},
    {RpcRequest::GetBlocksWithLimit, 8, "GetBlocksWithLimit", "getBlocksWithLimit"},
    {RpcRequest::GetBlockTime, 9, "GetBlockTime", "getBlockTime"},
    {RpcRequest::GetClusterNodes, 10, "GetClusterNodes", "getClusterNodes"},
    {RpcRequest::GetEpochInfo, 11, "GetEpochInfo", "getEpochInfo"},
    {RpcRequest::GetEpochSchedule, 12, "GetEpochSchedule", "getEpochSchedule"},
    {RpcRequest::GetFeeForMessage, 13, "GetFeeForMessage", "getFeeForMessage"},
    {RpcRequest::GetFirstAvailableBlock, 14, "GetFirstAvailableBlock", "getFirstAvailableBlock"},
    {RpcRequest::GetGenesisHash, 15, "GetGenesisHash", "getGenesisHash"},
    {RpcRequest::GetHealth, 16, "GetHealth", "getHealth"},
    {RpcRequest::GetIdentity, 17, "GetIdentity", "getIdentity"},
    {RpcRequest::GetInflationGovernor, 18, "GetInflationGovernor", "getInflationGovernor"},
    {RpcRequest::GetInflationRate, 19, "GetInflationRate", "getInflationRate"},
    {RpcRequest::GetInflationReward, 20, "GetInflationReward", "getInflationReward"},
    {RpcRequest::GetLargestAccounts, 21, "GetLargestAccounts", "getLargestAccounts"},
    {RpcRequest::GetLatestBlockhash, 22, "GetLatestBlockhash", "getLatestBlockhash"},
    {RpcRequest::GetLeaderSchedule, 23, "GetLeaderSchedule", "getLeaderSchedule"},
    {RpcRequest::GetMaxRetransmitSlot, 24, "GetMaxRetransmitSlot", "getMaxRetransmitSlot"},
    {RpcRequest::GetMaxShredInsertSlot, 25, "GetMaxShredInsertSlot", "getMaxShredInsertSlot"},
    {RpcRequest::GetMinimumBalanceForRentExemption, 26, "GetMinimumBalanceForRentExemption",
     "getMinimumBalanceForRentExemption"},
    {RpcRequest::GetMultipleAccounts, 27, "GetMultipleAccounts", "getMultipleAccounts"},
    {RpcRequest::GetProgramAccounts, 28, "GetProgramAccounts", "getProgramAccounts"},
    {RpcRequest::GetRecentPerformanceSamples, 29, "GetRecentPerformanceSamples",
     "getRecentPerformanceSamples"},
    {RpcRequest::GetRecentPrioritizationFees, 30, "GetRecentPrioritizationFees",
     "getRecentPrioritizationFees"},
    {RpcRequest::GetHighestSnapshotSlot, 31, "GetHighestSnapshotSlot", "getHighestSnapshotSlot"},
    {RpcRequest::GetSignaturesForAddress, 32, "GetSignaturesForAddress", "getSignaturesForAddress"},
    {RpcRequest::GetSignatureStatuses, 33, "GetSignatureStatuses", "getSignatureStatuses"},
    {RpcRequest::GetSlot, 34, "GetSlot", "getSlot"},
    {RpcRequest::GetSlotLeader, 35, "GetSlotLeader", "getSlotLeader"},
    {RpcRequest::GetSlotLeaders, 36, "GetSlotLeaders", "getSlotLeaders"},
    {RpcRequest::GetStorageTurn, 37, "GetStorageTurn", "getStorageTurn"},
    {RpcRequest::GetStorageTurnRate, 38, "GetStorageTurnRate", "getStorageTurnRate"},
    {RpcRequest::GetSlotsPerSegment, 39, "GetSlotsPerSegment", "getSlotsPerSegment"},
    {RpcRequest::GetStakeMinimumDelegation, 40, "GetStakeMinimumDelegation",
     "getStakeMinimumDelegation"},
    {RpcRequest::GetStoragePubkeysForSlot, 41, "GetStoragePubkeysForSlot",
     "getStoragePubkeysForSlot"},
    {RpcRequest::GetSupply, 42, "GetSupply", "getSupply"},
    {RpcRequest::GetTokenAccountBalance, 43, "GetTokenAccountBalance", "getTokenAccountBalance"},
    {RpcRequest::GetTokenAccountsByDelegate, 44, "GetTokenAccountsByDelegate",
     "getTokenAccountsByDelegate"},
    {RpcRequest::GetTokenAccountsByOwner, 45, "GetTokenAccountsByOwner", "getTokenAccountsByOwner"},
    {RpcRequest::GetTokenLargestAccounts, 46, "GetTokenLargestAccounts", "getTokenLargestAccounts"},
    {RpcRequest::GetTokenSupply, 47, "GetTokenSupply", "getTokenSupply"},
    {RpcRequest::GetTransaction, 48, "GetTransaction", "getTransaction"},
    {RpcRequest::GetTransactionCount, 49, "GetTransactionCount", "getTransactionCount"},
    {RpcRequest::GetVersion, 50, "GetVersion", "getVersion"},
    {RpcRequest::GetVoteAccounts, 51, "GetVoteAccounts", "getVoteAccounts"},
    {RpcRequest::IsBlockhashValid, 52, "IsBlockhashValid", "isBlockhashValid"},
    {RpcRequest::MinimumLedgerSlot, 53, "MinimumLedgerSlot", "minimumLedgerSlot"},
    {RpcRequest::RegisterNode, 54, "RegisterNode", "registerNode"},
    {RpcRequest::RequestAirdrop, 55, "RequestAirdrop", "requestAirdrop"},
    {RpcRequest::SendTransaction, 56, "SendTransaction", "sendTransaction"},
    {RpcRequest::SimulateTransaction, 57, "SimulateTransaction", "simulateTransaction"},
    {RpcRequest::SignVote, 58, "SignVote", "signVote"},
    {RpcRequest::SubmitCrossChainDeposit, 59, "SubmitCrossChainDeposit", "submitCrossChainDeposit"},
    {RpcRequest::SubmitCrossChainCompleteSwap, 60, "SubmitCrossChainCompleteSwap",
     "submitCrossChainCompleteSwap"},
    {RpcRequest::SubmitCrossChainCompleteWithdrawal, 61, "SubmitCrossChainCompleteWithdrawal",
     "submitCrossChainCompleteWithdrawal"},
    {RpcRequest::SubmitCrossChainClaim, 62, "SubmitCrossChainClaim", "submitCrossChainClaim"},
    {RpcRequest::SignCrossChainSwap, 63, "SignCrossChainSwap", "signCrossChainSwap"},
    {RpcRequest::SignCrossChainWithdrawal, 64, "SignCrossChainWithdrawal",
     "signCrossChainWithdrawal"},
    {RpcRequest::SignCrossChainInvalidation, 65, "SignCrossChainInvalidation",
     "signCrossChainInvalidation"},
    {RpcRequest::GetCrossChainSwapSignatures, 66, "GetCrossChainSwapSignatures",
     "getCrossChainSwapSignatures"},
    {RpcRequest::GetCrossChainWithdrawalSignatures, 67, "GetCrossChainWithdrawalSignatures",
     "getCrossChainWithdrawalSignatures"},
    {RpcRequest::GetInvalidateSignatures, 68, "GetInvalidateSignatures", "getInvalidateSignatures"},
    {RpcRequest::GetBlsMerkleRootSignatures, 69, "GetBlsMerkleRootSignatures",
     "getBlsMerkleRootSignatures"},
    {RpcRequest::GetBlsMerkleRoot, 70, "GetBlsMerkleRoot", "getBlsMerkleRoot"},
    {RpcRequest::GetBlsMerkleProof, 71, "GetBlsMerkleProof", "getBlsMerkleProof"},
    {RpcRequest::GetCrossChainInfo, 72, "GetCrossChainInfo", "getCrossChainInfo"},
    {RpcRequest::GetEpochValidators, 73, "GetEpochValidators", "getEpochValidators"},
};

// The fixed requests are numbered 1 to 73 without gaps, leaving 0 to Custom; method() is empty for
// all of them, their wire name coming from display() instead.
TEST(RpcRequest, FixedMethodsHaveTheirIndexNameAndWireName) {
  // A table that gains or loses a row fails here first, before any per-row check runs.
  ASSERT_EQ(std::size(kFixed), 73u);
  for (const Row& row : kFixed) {
    // SCOPED_TRACE adds the variant name to any failure inside this iteration.
    SCOPED_TRACE(row.variant);
    EXPECT_EQ(row.request.index(), row.index);
    EXPECT_EQ(row.request.display(), row.wire);
    // For every row the debug name and the wire name differ only in the case of the first letter.
    EXPECT_EQ(row.request.debug(), row.variant);
    EXPECT_TRUE(row.request.method().empty());
  }
}

// Custom requests borrow no name from the fixed list: they display their method verbatim and print
// it quoted in the debug text.
TEST(RpcRequest, CustomDisplaysItsMethodAndDebugPrintsItQuoted) {
  constexpr RpcRequest custom = RpcRequest::Custom("getEpochInfo");
  EXPECT_EQ(custom.index(), 0u);
  // A custom request displays just its method, so this one matches GetEpochInfo's wire name, yet
  // the two still compare unequal: equality does not rest on the display text.
  EXPECT_EQ(custom.display(), RpcRequest::GetEpochInfo.display());
  EXPECT_EQ(custom.debug(), R"(Custom { method: "getEpochInfo" })");
  EXPECT_NE(custom, RpcRequest::GetEpochInfo);
  // Debug quotes the method and escapes both the quote and the backslash.
  EXPECT_EQ(RpcRequest::Custom("a\"b\\c").debug(), R"(Custom { method: "a\"b\\c" })");
  // An empty method is kept and displayed as empty text.
  EXPECT_EQ(RpcRequest::Custom("").display(), "");
}

// Each case serializes the built object and compares whole texts, so the order of members matters
// as well as their values.
TEST(BuildRequestJson, WritesTheFourMembersInOrderAndKeepsParamsUnchanged) {
  struct Case {
    const char* what;
    RpcRequest request;
    std::uint64_t id;
    const char* params;  // JSON text
    const char* expected;
  };
  // Cases cover id 0, the largest u64 printed in full, null params kept as null, params members
  // kept in their written order rather than sorted, and a custom method whose quote is escaped by
  // the serializer.
  const Case cases[] = {
      {"the epoch request", RpcRequest::GetEpochInfo, 0, R"([{"commitment":"finalized"}])",
       R"({"jsonrpc":"2.0","id":0,"method":"getEpochInfo","params":[{"commitment":"finalized"}]})"},
      {"largest id in full", RpcRequest::GetSlot, 18446744073709551615u, "[]",
       R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"getSlot","params":[]})"},
      {"null params stay", RpcRequest::GetHealth, 7, "null",
       R"({"jsonrpc":"2.0","id":7,"method":"getHealth","params":null})"},
      {"member order of params kept", RpcRequest::GetBlsMerkleProof, 1,
       R"([{"z":1,"a":{"y":2,"b":3}}])",
       R"({"jsonrpc":"2.0","id":1,"method":"getBlsMerkleProof","params":[{"z":1,"a":{"y":2,"b":3}}]})"},
      {"custom method", RpcRequest::Custom("x\"y"), 2, R"(["1"])",
       R"({"jsonrpc":"2.0","id":2,"method":"x\"y","params":["1"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // boost::json objects keep insertion order, so the expected text fixes jsonrpc, id, method,
    // params as the order in which the builder inserts them.
    EXPECT_EQ(
        boost::json::serialize(build_request_json(c.request, c.id, boost::json::parse(c.params))),
        c.expected);
  }
}

}  // namespace
