/*
 * Reads an EpochInfo through the field table declared with the type and prints it as a debug
 * record.
 */
#include "sdk/src/epoch_info.hpp"

#include "platform/core/debug.hpp"
#include "platform/json/read.hpp"

namespace orvane_sdk::epoch_info {

std::expected<EpochInfo, tolvik::json::Error> from_json(const boost::json::value& value) noexcept {
  return tolvik::json::from_value<EpochInfo>(value);
}

std::string debug_text(const EpochInfo& info) {
  // Fields print in struct order, under the member names rather than the JSON keys.
  return tolvik::debug::Record("EpochInfo")
      .field("epoch", info.epoch)
      .field("slot_index", info.slot_index)
      .field("slots_in_epoch", info.slots_in_epoch)
      .field("absolute_slot", info.absolute_slot)
      .field("block_height", info.block_height)
      .field("transaction_count", info.transaction_count)
      .finish();
}

}  // namespace orvane_sdk::epoch_info
