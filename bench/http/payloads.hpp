// The bodies of the round-trip benchmark: a 90-byte JSON-RPC request and a
// 200-byte JSON answer, the size of an epoch-information exchange.
#pragma once

#include <string_view>

namespace tolvik::bench {

inline constexpr std::string_view kRequestBody =
    R"({"jsonrpc":"2.0","id":10001,"method":"getEpochInfo","params":[{"commitment":"finalized"}]})";
inline constexpr std::string_view kAnswerBody =
    R"({"jsonrpc":"2.0","result":{"context":{"slot":166598},"value":{"absoluteSlot":166598,)"
    R"("blockHeight":16650000,"epoch":27,"slotIndex":2790,"slotsInEpoch":432000,)"
    R"("transactionCount":22661093}},"id":1000001})";
static_assert(kRequestBody.size() == 90);
static_assert(kAnswerBody.size() == 200);

}  // namespace tolvik::bench
