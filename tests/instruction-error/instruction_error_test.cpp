/*
 * Checks the instruction error type's two texts and its JSON reader. A table pairs each error with
 * its expected display text, compared with display(), and its expected debug text, compared with
 * tolvik::debug::of. A loop over every kind index below kind_count checks a casing rule and that
 * each kind has a name. The reader tests parse JSON with boost::json and pass it to
 * tolvik::json::from_value, then expect either the given error or a failure with a fixed message.
 */
#include "instruction-error/src/instruction_error.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <cctype>
#include <string>

#include "instruction-error/src/instruction_error_json.hpp"
#include "platform/core/debug.hpp"

namespace {

using orvane_instruction::error::InstructionError;
using K = InstructionError::Kind;

// One row of the text table; `debug` also labels a failed display check, so a broken row can be
// found by its variant.
struct TextCase {
  InstructionError error;
  const char* display;
  const char* debug;
};

TEST(InstructionError, DisplayAndDebugTexts) {
  // Custom values show in two bases: 0xABC is 2748, so the display reads 0xabc and the debug text
  // Custom(2748); 4294967295, the largest u32, reads 0xffffffff.
  const TextCase cases[] = {
      {InstructionError(K::GenericError), "generic instruction error", "GenericError"},
      {InstructionError(K::InvalidArgument), "invalid program argument", "InvalidArgument"},
      {InstructionError(K::AccountAlreadyInitialized),
       "instruction requires an uninitialized account", "AccountAlreadyInitialized"},
      {InstructionError(K::UninitializedAccount), "instruction requires an initialized account",
       "UninitializedAccount"},
      {InstructionError(K::AccountDataSizeChanged),
       "program other than the account's owner changed the size of the account data",
       "AccountDataSizeChanged"},
      {InstructionError(K::InvalidError), "program returned invalid error code", "InvalidError"},
      {InstructionError(K::UnsupportedProgramId), "Unsupported program id", "UnsupportedProgramId"},
      {InstructionError(K::CallDepth), "Cross-program invocation call depth too deep", "CallDepth"},
      {InstructionError(K::PrivilegeEscalation),
       "Cross-program invocation with unauthorized signer or writable account",
       "PrivilegeEscalation"},
      {InstructionError(K::AccountNotRentExempt),
       "An account does not have enough lamports to be rent-exempt", "AccountNotRentExempt"},
      {InstructionError(K::BuiltinProgramsMustConsumeComputeUnits),
       "Builtin programs must consume compute units", "BuiltinProgramsMustConsumeComputeUnits"},
      // The code shows in hexadecimal without leading zeros, in decimal in the debug text.
      {InstructionError::custom(0), "custom program error: 0x0", "Custom(0)"},
      {InstructionError::custom(1), "custom program error: 0x1", "Custom(1)"},
      {InstructionError::custom(0xABC), "custom program error: 0xabc", "Custom(2748)"},
      {InstructionError::custom(4294967295), "custom program error: 0xffffffff",
       "Custom(4294967295)"},
      // The text stands unchanged in the display text and escaped in the debug text.
      {InstructionError::borsh_io_error("unexpected \"end\"\n"),
       "Failed to serialize or deserialize account data: unexpected \"end\"\n",
       R"(BorshIoError("unexpected \"end\"\n"))"},
      {InstructionError::borsh_io_error(""),
       "Failed to serialize or deserialize account data: ", R"(BorshIoError(""))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.display) << c.debug;
    EXPECT_EQ(tolvik::debug::of(c.error), c.debug);
  }
}

// Variants 0 to 29 speak in lower case, from 30 on with a capital; none ends in a full stop.
TEST(InstructionError, DisplayTextsFollowTheCaseRule) {
  for (std::size_t i = 0; i < InstructionError::kind_count; ++i) {
    // The cast assumes the kinds are numbered 0 to kind_count - 1 with no gaps, so each index
    // names exactly one kind.
    const auto kind = static_cast<K>(i);
    // Custom and BorshIoError carry a payload and are built through their factories with arbitrary
    // values; every other kind goes through the plain constructor.
    const auto error = kind == K::Custom         ? InstructionError::custom(7)
                       : kind == K::BorshIoError ? InstructionError::borsh_io_error("x")
                                                 : InstructionError(kind);
    const std::string text = error.display();
    ASSERT_FALSE(text.empty()) << i;
    // The first byte goes through unsigned char because std::isupper is undefined for negative
    // values other than EOF; the expectation is upper case exactly when the index is 30 or more.
    EXPECT_EQ(std::isupper(static_cast<unsigned char>(text.front())) != 0, i >= 30) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_FALSE(InstructionError::name(kind).empty()) << i;
  }
}

}  // namespace

namespace {

TEST(InstructionErrorReader, ReadsNamesAndSingleKeyMaps) {
  struct Case {
    const char* json;
    InstructionError expected;
  };
  // Accepted forms are a bare name for a unit variant or a one-key object; a unit variant also
  // takes null as its value, Custom takes a u32 including both bounds, and BorshIoError takes a
  // string including the empty one.
  const Case cases[] = {
      {R"("GenericError")", InstructionError(K::GenericError)},
      {R"({"BuiltinProgramsMustConsumeComputeUnits":null})",
       InstructionError(K::BuiltinProgramsMustConsumeComputeUnits)},
      {R"({"Custom":0})", InstructionError::custom(0)},
      {R"({"Custom":4294967295})", InstructionError::custom(4294967295)},
      {R"({"BorshIoError":""})", InstructionError::borsh_io_error("")},
  };
  for (const auto& c : cases) {
    auto r = tolvik::json::from_value<InstructionError>(boost::json::parse(c.json));
    // ASSERT ends the case before *r is read on failure and prints the reader's own message.
    ASSERT_TRUE(r.has_value()) << c.json << ": " << r.error().display();
    EXPECT_EQ(*r, c.expected) << c.json;
  }
}

TEST(InstructionErrorReader, RejectsMalformedValues) {
  struct Case {
    const char* json;
    const char* message;
  };
  // 4294967296 is one past the largest u32 and -1 is below the smallest; a numeric string is still
  // the wrong type; payload variants given as bare names are refused; a unit variant accepts null
  // but not false.
  const Case cases[] = {
      {R"({"Custom":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"Custom":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"Custom":"1"})", R"(invalid type: string "1", expected u32)"},
      {R"({"BorshIoError":5})", "invalid type: integer `5`, expected a string"},
      {R"("Custom")", "invalid type: unit variant, expected newtype variant"},
      {R"("BorshIoError")", "invalid type: unit variant, expected newtype variant"},
      {R"({"GenericError":false})", "invalid type: boolean `false`, expected unit variant"},
  };
  for (const auto& c : cases) {
    auto r = tolvik::json::from_value<InstructionError>(boost::json::parse(c.json));
    ASSERT_FALSE(r.has_value()) << c.json;
    EXPECT_EQ(r.error().display(), c.message) << c.json;
  }
}

}  // namespace
