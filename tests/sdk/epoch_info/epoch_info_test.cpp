/*
 * Tests EpochInfo's reader on already-parsed JSON values: it accepts an object of camelCase
 * members in any order or a six-element array in field order, with transactionCount optional in
 * the object and allowed to be null in both forms. Rejections carry the reader's message for
 * missing fields, wrong types, negative or out-of-range numbers and wrong array lengths. The debug
 * text of an EpochInfo and the JSON written for each commitment level are checked too.
 */
#include "sdk/src/epoch_info.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include "sdk/src/commitment_config.hpp"

namespace {

using orvane_sdk::epoch_info::EpochInfo;

// The largest 64-bit unsigned value, used to show every field holds the full range.
constexpr std::uint64_t kMax = 18446744073709551615u;
// Fields in order are epoch, slot index, slots in epoch, absolute slot, block height and
// transaction count; an absent or null transactionCount both read as this empty optional.
const EpochInfo kSeven{7, 40, 64, 488, 470, std::nullopt};

TEST(EpochInfo, ReadsTheNodeAnswerInEveryAcceptedShape) {
  struct Case {
    const char* text;
    EpochInfo expected;
  };
  const Case cases[] = {
      {R"({"epoch":7,"slotIndex":40,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470})",
       kSeven},
      {R"({"epoch":7,"slotIndex":40,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470,"transactionCount":null})",
       kSeven},
      {R"({"epoch":7,"slotIndex":40,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470,"transactionCount":9})",
       EpochInfo{7, 40, 64, 488, 470, 9}},
      // any member order, unknown members of any shape
      {R"({"blockHeight":470,"x":{"epoch":"no","y":[1,{}]},"absoluteSlot":488,"slotsInEpoch":64,"slotIndex":40,"n":null,"epoch":7})",
       kSeven},
      // a key given twice in the answer text keeps its last value
      {R"({"epoch":1,"slotIndex":40,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470,"epoch":7})",
       kSeven},
      {"[7,40,64,488,470,null]", kSeven},
      {"[7,40,64,488,470,3]", EpochInfo{7, 40, 64, 488, 470, 3}},
      {R"({"epoch":18446744073709551615,"slotIndex":18446744073709551615,"slotsInEpoch":18446744073709551615,"absoluteSlot":18446744073709551615,"blockHeight":18446744073709551615,"transactionCount":18446744073709551615})",
       EpochInfo{kMax, kMax, kMax, kMax, kMax, kMax}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The JSON library parses each text first, so from_json sees values, not text.
    auto got = orvane_sdk::epoch_info::from_json(boost::json::parse(c.text));
    ASSERT_TRUE(got) << got.error().display();
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(EpochInfo, RejectsMalformedAnswersWithTheReadersMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Numbers outside the unsigned 64-bit range reach the reader as doubles, so 1e3 reports 1000.0
  // and one past kMax reports a floating-point value. Arrays need exactly six elements even though
  // the sixth may be null.
  const Case cases[] = {
      {R"({"epoch":7,"slotsInEpoch":64,"absoluteSlot":488})", "missing field `slotIndex`"},
      {R"({"epoch":7,"slotIndex":-1,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"epoch":7,"slotIndex":40.0,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470})",
       "invalid type: floating point `40.0`, expected u64"},
      {R"({"epoch":7,"slotIndex":"40","slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470})",
       R"(invalid type: string "40", expected u64)"},
      {R"({"epoch":1e3,"slotIndex":40,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470})",
       "invalid type: floating point `1000.0`, expected u64"},
      {R"({"epoch":18446744073709551616,"slotIndex":40,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470})",
       "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
      {R"({"epoch":7,"slotIndex":40,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470,"transactionCount":-2})",
       "invalid value: integer `-2`, expected u64"},
      {"[7,40,64,488,470]", "invalid length 5, expected struct EpochInfo with 6 elements"},
      {"[7,40,64,488,470,null,1]", "invalid length 7, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct EpochInfo"},
      {"true", "invalid type: boolean `true`, expected struct EpochInfo"},
      {"5", "invalid type: integer `5`, expected struct EpochInfo"},
      {R"("epoch")", R"(invalid type: string "epoch", expected struct EpochInfo)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = orvane_sdk::epoch_info::from_json(boost::json::parse(c.text));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().display(), c.message);
    EXPECT_EQ(got.error().line(), 0u);
  }
}

TEST(EpochInfo, DebugTextListsEveryFieldInOrder) {
  // Debug text names each field in declaration order and writes the optional count as None or
  // Some(n).
  EXPECT_EQ(debug_text(kSeven),
            "EpochInfo { epoch: 7, slot_index: 40, slots_in_epoch: 64, absolute_slot: 488, "
            "block_height: 470, transaction_count: None }");
  EXPECT_EQ(debug_text(EpochInfo{1, 2, 3, 4, 5, kMax}),
            "EpochInfo { epoch: 1, slot_index: 2, slots_in_epoch: 3, absolute_slot: 4, "
            "block_height: 5, transaction_count: Some(18446744073709551615) }");
}

TEST(CommitmentConfig, WritesTheLevelsWireName) {
  using orvane_sdk::commitment_config::CommitmentConfig;
  using orvane_sdk::commitment_config::CommitmentLevel;
  struct Case {
    CommitmentLevel level;
    const char* expected;
  };
  // Each level is written as an object holding its lower-case name under commitment.
  for (const Case& c : {Case{CommitmentLevel::Processed, R"({"commitment":"processed"})"},
                        Case{CommitmentLevel::Confirmed, R"({"commitment":"confirmed"})"},
                        Case{CommitmentLevel::Finalized, R"({"commitment":"finalized"})"}}) {
    EXPECT_EQ(boost::json::serialize(to_json(CommitmentConfig{c.level})), c.expected);
  }
  // finalized() is the shorthand the client tests pass for the finalized level.
  EXPECT_EQ(CommitmentConfig::finalized().commitment, CommitmentLevel::Finalized);
}

}  // namespace
