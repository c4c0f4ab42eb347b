// The JSON-RPC answer envelopes of the cross-chain methods: the node's answer
// wraps the method's payload with a context.
//
//   {"jsonrpc":"2.0","id":1,"result":{"context":{"apiVersion":"x","slot":9},"value":<payload>}}
//
// Every member is required and others are skipped (an "error" member included,
// so an error answer fails on the missing `result`). Each level may also be an
// array of its fields in declaration order. Read by the shared JSON reader.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "cross-chain-core-primitives/src/rpc/request.hpp"
#include "platform/json/error.hpp"
#include "platform/json/record.hpp"

namespace tolvik::models::rpc_model {

struct Context {
  std::string apiVersion;
  std::uint64_t slot = 0;

  friend bool operator==(const Context&, const Context&) = default;
};

template <class P>
struct RpcResult {
  Context context;
  P value;

  friend bool operator==(const RpcResult&, const RpcResult&) = default;
};

template <class P>
struct GenericRpcResponse {
  std::string jsonrpc;
  std::int32_t id = 0;
  RpcResult<P> result;

  friend bool operator==(const GenericRpcResponse&, const GenericRpcResponse&) = default;
};

constexpr auto json_table(const Context*) {
  using json::field;
  return json::record<Context>("Context", field("apiVersion", &Context::apiVersion),
                               field("slot", &Context::slot));
}

template <class P>
constexpr auto json_table(const RpcResult<P>*) {
  using json::field;
  return json::record<RpcResult<P>>("RpcResult", field("context", &RpcResult<P>::context),
                                    field("value", &RpcResult<P>::value));
}

template <class P>
constexpr auto json_table(const GenericRpcResponse<P>*) {
  using R = GenericRpcResponse<P>;
  using json::field;
  return json::record<R>("GenericRpcResponse", field("jsonrpc", &R::jsonrpc), field("id", &R::id),
                         field("result", &R::result));
}

using SignaturesAnswer = GenericRpcResponse<
    orvane_cross_chain_core_primitives::rpc::request::GetBlsMerkleRootSignaturesResponse>;
using ProofAnswer =
    GenericRpcResponse<orvane_cross_chain_core_primitives::rpc::request::BlsMerkleProofResponse>;

// The answer to getBlsMerkleRootSignatures, from the parsed body. Errors carry
// no position; a key repeated in the body has already kept its last value.
[[nodiscard]] std::expected<SignaturesAnswer, json::Error> read_signatures_answer(
    const boost::json::value& answer) noexcept;

// The answer to getBlsMerkleProof, straight from the body's text: exactly one
// JSON value with optional whitespace around it. Errors carry line and column; a
// key of the envelope or payload given twice in one object is an error.
[[nodiscard]] std::expected<ProofAnswer, json::Error> read_proof_answer(
    std::string_view body) noexcept;

}  // namespace tolvik::models::rpc_model
