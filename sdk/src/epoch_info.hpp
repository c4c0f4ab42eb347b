// The source chain's epoch record, read from the result of a getEpochInfo answer.
//
// JSON: an object with the keys "epoch", "slotIndex", "slotsInEpoch",
// "absoluteSlot", "blockHeight" (required) and "transactionCount" (optional,
// null is absent), or an array of the six values in this order.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "platform/json/error.hpp"
#include "platform/json/record.hpp"

namespace orvane_sdk::epoch_info {

struct EpochInfo {
  std::uint64_t epoch = 0;
  std::uint64_t slot_index = 0;
  std::uint64_t slots_in_epoch = 0;
  std::uint64_t absolute_slot = 0;
  std::uint64_t block_height = 0;
  std::optional<std::uint64_t> transaction_count;

  friend bool operator==(const EpochInfo&, const EpochInfo&) = default;
};

constexpr auto json_table(const EpochInfo*) {
  using tolvik::json::field;
  return tolvik::json::record<EpochInfo>("EpochInfo", field("epoch", &EpochInfo::epoch),
                                         field("slotIndex", &EpochInfo::slot_index),
                                         field("slotsInEpoch", &EpochInfo::slots_in_epoch),
                                         field("absoluteSlot", &EpochInfo::absolute_slot),
                                         field("blockHeight", &EpochInfo::block_height),
                                         field("transactionCount", &EpochInfo::transaction_count));
}

// Reads the record from a parsed value (errors carry no position).
[[nodiscard]] std::expected<EpochInfo, tolvik::json::Error> from_json(
    const boost::json::value& value) noexcept;

// EpochInfo { epoch: 7, slot_index: 40, ..., transaction_count: None }
[[nodiscard]] std::string debug_text(const EpochInfo& info);

}  // namespace orvane_sdk::epoch_info
