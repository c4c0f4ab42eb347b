// The request-method table of the source chain's JSON-RPC interface and the
// request object of one call.
//
// RpcRequest is one of 74 methods: Custom (index 0, a method name of the
// caller's) and 73 fixed methods (indexes 1 to 73, in the order of the list
// below). A small value, copied freely.
//
//   display  the wire name: the variant name with its first letter lower-cased
//            ("getEpochInfo"); for Custom its method text, unchanged
//   debug    the variant name ("GetEpochInfo"); Custom { method: "x" } for Custom
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

// Variants 1 to 73 in index order.
// clang-format off
#define ORVANE_RPC_REQUEST_VARIANTS(X) \
  X(DeregisterNode) \
  X(GetAccountInfo) \
  X(GetBalance) \
  X(GetBlock) \
  X(GetBlockHeight) \
  X(GetBlockProduction) \
  X(GetBlocks) \
  X(GetBlocksWithLimit) \
  X(GetBlockTime) \
  X(GetClusterNodes) \
  X(GetEpochInfo) \
  X(GetEpochSchedule) \
  X(GetFeeForMessage) \
  X(GetFirstAvailableBlock) \
  X(GetGenesisHash) \
  X(GetHealth) \
  X(GetIdentity) \
  X(GetInflationGovernor) \
  X(GetInflationRate) \
  X(GetInflationReward) \
  X(GetLargestAccounts) \
  X(GetLatestBlockhash) \
  X(GetLeaderSchedule) \
  X(GetMaxRetransmitSlot) \
  X(GetMaxShredInsertSlot) \
  X(GetMinimumBalanceForRentExemption) \
  X(GetMultipleAccounts) \
  X(GetProgramAccounts) \
  X(GetRecentPerformanceSamples) \
  X(GetRecentPrioritizationFees) \
  X(GetHighestSnapshotSlot) \
  X(GetSignaturesForAddress) \
  X(GetSignatureStatuses) \
  X(GetSlot) \
  X(GetSlotLeader) \
  X(GetSlotLeaders) \
  X(GetStorageTurn) \
  X(GetStorageTurnRate) \
  X(GetSlotsPerSegment) \
  X(GetStakeMinimumDelegation) \
  X(GetStoragePubkeysForSlot) \
  X(GetSupply) \
  X(GetTokenAccountBalance) \
  X(GetTokenAccountsByDelegate) \
  X(GetTokenAccountsByOwner) \
  X(GetTokenLargestAccounts) \
  X(GetTokenSupply) \
  X(GetTransaction) \
  X(GetTransactionCount) \
  X(GetVersion) \
  X(GetVoteAccounts) \
  X(IsBlockhashValid) \
  X(MinimumLedgerSlot) \
  X(RegisterNode) \
  X(RequestAirdrop) \
  X(SendTransaction) \
  X(SimulateTransaction) \
  X(SignVote) \
  X(SubmitCrossChainDeposit) \
  X(SubmitCrossChainCompleteSwap) \
  X(SubmitCrossChainCompleteWithdrawal) \
  X(SubmitCrossChainClaim) \
  X(SignCrossChainSwap) \
  X(SignCrossChainWithdrawal) \
  X(SignCrossChainInvalidation) \
  X(GetCrossChainSwapSignatures) \
  X(GetCrossChainWithdrawalSignatures) \
  X(GetInvalidateSignatures) \
  X(GetBlsMerkleRootSignatures) \
  X(GetBlsMerkleRoot) \
  X(GetBlsMerkleProof) \
  X(GetCrossChainInfo) \
  X(GetEpochValidators)
// clang-format on

namespace orvane_rpc_client_api::request {

class RpcRequest {
 public:
  enum class Tag : std::uint8_t {
    Custom,
#define ORVANE_RPC_REQUEST_TAG(name) name,
    ORVANE_RPC_REQUEST_VARIANTS(ORVANE_RPC_REQUEST_TAG)
#undef ORVANE_RPC_REQUEST_TAG
  };
  static constexpr std::size_t kVariants = 74;

  // The fixed methods: RpcRequest::GetEpochInfo and so on.
#define ORVANE_RPC_REQUEST_CONST(name) static const RpcRequest name;
  ORVANE_RPC_REQUEST_VARIANTS(ORVANE_RPC_REQUEST_CONST)
#undef ORVANE_RPC_REQUEST_CONST

  // A method of the caller's. `method` must be text that lives as long as the
  // program (a literal): the request refers to it and keeps no copy.
  [[nodiscard]] static constexpr RpcRequest Custom(std::string_view method) noexcept {
    return RpcRequest(Tag::Custom, method);
  }

  [[nodiscard]] constexpr Tag tag() const noexcept { return tag_; }
  [[nodiscard]] constexpr std::uint8_t index() const noexcept {
    return static_cast<std::uint8_t>(tag_);
  }
  // Custom's method text; empty for the fixed methods.
  [[nodiscard]] constexpr std::string_view method() const noexcept { return method_; }

  // The wire name, written into the request's "method" member.
  [[nodiscard]] std::string_view display() const noexcept;
  [[nodiscard]] std::string debug() const;
  // The variant name alone ("Custom" for Custom).
  [[nodiscard]] std::string_view variant_name() const noexcept;

  friend constexpr bool operator==(const RpcRequest&, const RpcRequest&) = default;

 private:
  constexpr RpcRequest(Tag tag, std::string_view method) noexcept : tag_(tag), method_(method) {}

  Tag tag_;
  std::string_view method_;
};

#define ORVANE_RPC_REQUEST_DEF(name) \
  inline constexpr RpcRequest RpcRequest::name{RpcRequest::Tag::name, {}};
ORVANE_RPC_REQUEST_VARIANTS(ORVANE_RPC_REQUEST_DEF)
#undef ORVANE_RPC_REQUEST_DEF

inline std::string debug_text(const RpcRequest& r) { return r.debug(); }

// The JSON-RPC 2.0 request object, members in this order and no others:
//   {"jsonrpc":"2.0","id":<id>,"method":<display text>,"params":<params>}
// `params` is taken over unchanged (null stays null). The id is written as an
// unsigned integer in full. Cannot fail.
[[nodiscard]] boost::json::value build_request_json(const RpcRequest& request, std::uint64_t id,
                                                    boost::json::value params);

}  // namespace orvane_rpc_client_api::request
