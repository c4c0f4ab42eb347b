/*
 * Checks the TransactionError type: its display and debug texts, that every kind has a non-empty
 * text and name, and its JSON reader. The texts are checked for unit variants and for each data
 * variant built through its factory. Kinds are visited by index, so the full-stop check and the
 * unknown-variant list both depend on the order of the Kind enumeration. The reader takes a unit
 * variant as a bare string or a single-key map, and a data variant only in its map form. Both
 * reading routes, from a parsed value and from text, must accept the same inputs, and malformed
 * inputs must fail with the messages listed.
 */
#include "transaction-error/src/transaction_error.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <expected>
#include <string>

#include "platform/core/debug.hpp"
#include "transaction-error/src/transaction_error_json.hpp"

namespace {

using orvane_instruction::error::InstructionError;
using orvane_transaction_error::TransactionError;
using K = TransactionError::Kind;

// Pairs an error with its expected display text and debug text.
struct TextCase {
  TransactionError error;
  const char* display;
  const char* debug;
};

TEST(TransactionError, DisplayAndDebugTexts) {
  const TextCase cases[] = {
      {TransactionError(K::AccountInUse), "Account in use", "AccountInUse"},
      {TransactionError(K::AccountNotFound),
       "Attempt to debit an account but found no record of a prior credit.", "AccountNotFound"},
      {TransactionError(K::InvalidLoadedAccountsDataSizeLimit),
       "LoadedAccountsDataSizeLimit set for transaction must be greater than 0.",
       "InvalidLoadedAccountsDataSizeLimit"},
      {TransactionError(K::ResanitizationNeeded), "ResanitizationNeeded", "ResanitizationNeeded"},
      {TransactionError(K::UnsupportedProgramUpdateInBatchedTransaction),
       "Transaction either changed program or allocated more data which is not allowed in "
       "batched transaction",
       "UnsupportedProgramUpdateInBatchedTransaction"},
      {TransactionError::instruction_error(0, InstructionError::custom(1)),
       "Error processing Instruction 0: custom program error: 0x1",
       "InstructionError(0, Custom(1))"},
      {TransactionError::instruction_error(0, InstructionError::custom(4294967295)),
       "Error processing Instruction 0: custom program error: 0xffffffff",
       "InstructionError(0, Custom(4294967295))"},
      {TransactionError::instruction_error(255, InstructionError::borsh_io_error("x")),
       "Error processing Instruction 255: Failed to serialize or deserialize account data: x",
       R"(InstructionError(255, BorshIoError("x")))"},
      {TransactionError::instruction_error(
           2, InstructionError(InstructionError::Kind::InvalidArgument)),
       "Error processing Instruction 2: invalid program argument",
       "InstructionError(2, InvalidArgument)"},
      {TransactionError::duplicate_instruction(7),
       "Transaction contains a duplicate instruction (7) that is not allowed",
       "DuplicateInstruction(7)"},
      {TransactionError::insufficient_funds_for_rent(1),
       "Transaction results in an account (1) with insufficient funds for rent",
       "InsufficientFundsForRent { account_index: 1 }"},
      {TransactionError::program_execution_temporarily_restricted(2),
       "Execution of the program referenced by account at index 2 is temporarily restricted.",
       "ProgramExecutionTemporarilyRestricted { account_index: 2 }"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.display) << c.debug;
    // debug::of gives the variant-and-fields form, such as InstructionError(0, Custom(1)).
    EXPECT_EQ(tolvik::debug::of(c.error), c.debug);
  }
}

// Only three texts end in a full stop; every variant has a text and a name.
TEST(TransactionError, OnlyThreeTextsEndInAFullStop) {
  // Visits every kind by casting its index. The four data variants cannot be built from a kind
  // alone, so each is made through its factory with index 0.
  for (std::size_t i = 0; i < TransactionError::kind_count; ++i) {
    const auto kind = static_cast<K>(i);
    const auto error =
        kind == K::InstructionError
            ? TransactionError::instruction_error(0, InstructionError::custom(1))
        : kind == K::DuplicateInstruction     ? TransactionError::duplicate_instruction(0)
        : kind == K::InsufficientFundsForRent ? TransactionError::insufficient_funds_for_rent(0)
        : kind == K::ProgramExecutionTemporarilyRestricted
            ? TransactionError::program_execution_temporarily_restricted(0)
            : TransactionError(kind);
    const std::string text = error.display();
    ASSERT_FALSE(text.empty()) << i;
    // The indices follow the order in which kinds are declared. Index 2 is AccountNotFound, and
    // its text above ends in a full stop. Adding or reordering kinds shifts these indices.
    EXPECT_EQ(text.back() == '.', i == 2 || i == 29 || i == 31) << text;
    EXPECT_FALSE(TransactionError::name(kind).empty()) << i;
  }
}

}  // namespace

namespace {

using tolvik::json::from_text;
using tolvik::json::from_value;

// Parses with Boost.JSON first and then reads from the value, unlike from_text, which reads
// straight from the text.
std::expected<TransactionError, tolvik::json::Error> parse(const char* json) {
  return from_value<TransactionError>(boost::json::parse(json));
}

// A unit variant reads the same from a bare string and from a map to null. Unknown fields inside a
// struct variant are ignored.
TEST(TransactionErrorReader, ReadsEveryForm) {
  struct Case {
    const char* json;
    TransactionError expected;
  };
  const Case cases[] = {
      {R"("AccountInUse")", TransactionError(K::AccountInUse)},
      {R"({"AccountInUse":null})", TransactionError(K::AccountInUse)},
      {R"("UnsupportedProgramUpdateInBatchedTransaction")",
       TransactionError(K::UnsupportedProgramUpdateInBatchedTransaction)},
      {R"({"InstructionError":[0,{"Custom":1}]})",
       TransactionError::instruction_error(0, InstructionError::custom(1))},
      {R"({"InstructionError":[2,"InvalidArgument"]})",
       TransactionError::instruction_error(
           2, InstructionError(InstructionError::Kind::InvalidArgument))},
      {R"({"InstructionError":[255,{"BorshIoError":"unexpected end"}]})",
       TransactionError::instruction_error(255,
                                           InstructionError::borsh_io_error("unexpected end"))},
      {R"({"DuplicateInstruction":3})", TransactionError::duplicate_instruction(3)},
      {R"({"InsufficientFundsForRent":{"account_index":1}})",
       TransactionError::insufficient_funds_for_rent(1)},
      {R"({"InsufficientFundsForRent":{"account_index":1,"extra":true}})",
       TransactionError::insufficient_funds_for_rent(1)},
      {R"({"ProgramExecutionTemporarilyRestricted":{"account_index":255}})",
       TransactionError::program_execution_temporarily_restricted(255)},
  };
  // Both routes must give the same value for every form.
  for (const auto& c : cases) {
    auto v = parse(c.json);
    ASSERT_TRUE(v.has_value()) << c.json << ": " << v.error().display();
    EXPECT_EQ(*v, c.expected) << c.json;
    auto t = from_text<TransactionError>(c.json);
    ASSERT_TRUE(t.has_value()) << c.json << ": " << t.error().display();
    EXPECT_EQ(*t, c.expected) << c.json;
  }
}

// Each malformed input must fail with exactly this message on the value route.
TEST(TransactionErrorReader, RejectsMalformedValues) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      // Integers out of range are invalid values; other numbers invalid types.
      {R"({"InstructionError":[256,"GenericError"]})", "invalid value: integer `256`, expected u8"},
      {R"({"DuplicateInstruction":-1})", "invalid value: integer `-1`, expected u8"},
      {R"({"DuplicateInstruction":1.0})", "invalid type: floating point `1.0`, expected u8"},
      // The tuple variant takes exactly two elements.
      {R"({"InstructionError":[0,"GenericError",1]})",
       "invalid length 3, expected fewer elements in array"},
      {R"({"InstructionError":[0]})",
       "invalid length 1, expected tuple variant TransactionError::InstructionError with 2 "
       "elements"},
      {R"({"InstructionError":[]})",
       "invalid length 0, expected tuple variant TransactionError::InstructionError"},
      {R"({"InstructionError":{"0":0}})", "invalid type: map, expected tuple variant"},
      {R"({"InstructionError":[0,"Bogus"]})",
       "unknown variant `Bogus`, expected one of `GenericError`, `InvalidArgument`, "
       "`InvalidInstructionData`, `InvalidAccountData`, `AccountDataTooSmall`, "
       "`InsufficientFunds`, "
       "`IncorrectProgramId`, `MissingRequiredSignature`, `AccountAlreadyInitialized`, "
       "`UninitializedAccount`, `UnbalancedInstruction`, `ModifiedProgramId`, "
       "`ExternalAccountLamportSpend`, `ExternalAccountDataModified`, `ReadonlyLamportChange`, "
       "`ReadonlyDataModified`, `DuplicateAccountIndex`, `ExecutableModified`, "
       "`RentEpochModified`, "
       "`NotEnoughAccountKeys`, `AccountDataSizeChanged`, `AccountNotExecutable`, "
       "`AccountBorrowFailed`, `AccountBorrowOutstanding`, `DuplicateAccountOutOfSync`, `Custom`, "
       "`InvalidError`, `ExecutableDataModified`, `ExecutableLamportChange`, "
       "`ExecutableAccountNotRentExempt`, `UnsupportedProgramId`, `CallDepth`, `MissingAccount`, "
       "`ReentrancyNotAllowed`, `MaxSeedLengthExceeded`, `InvalidSeeds`, `InvalidRealloc`, "
       "`ComputationalBudgetExceeded`, `PrivilegeEscalation`, `ProgramEnvironmentSetupFailure`, "
       "`ProgramFailedToComplete`, `ProgramFailedToCompile`, `Immutable`, `IncorrectAuthority`, "
       "`BorshIoError`, `AccountNotRentExempt`, `InvalidAccountOwner`, `ArithmeticOverflow`, "
       "`UnsupportedSysvar`, `IllegalOwner`, `MaxAccountsDataAllocationsExceeded`, "
       "`MaxAccountsExceeded`, `MaxInstructionTraceLengthExceeded`, "
       "`BuiltinProgramsMustConsumeComputeUnits`"},
      // A data variant named by a bare string.
      {R"("InstructionError")", "invalid type: unit variant, expected tuple variant"},
      {R"("DuplicateInstruction")", "invalid type: unit variant, expected newtype variant"},
      {R"("InsufficientFundsForRent")", "invalid type: unit variant, expected struct variant"},
      // Unit variants take null only; maps take exactly one member.
      {R"({"AccountInUse":1})", "invalid type: integer `1`, expected unit variant"},
      {R"({"AccountInUse":null,"AccountLoadedTwice":null})",
       "invalid value: map, expected map with a single key"},
      {"{}", "invalid value: map, expected map with a single key"},
      {"5", "invalid type: integer `5`, expected string or map"},
      {R"(["AccountInUse"])", "invalid type: sequence, expected string or map"},
      {"null", "invalid type: null, expected string or map"},
      // Struct variants: object form only, account_index required.
      {R"({"InsufficientFundsForRent":{}})", "missing field `account_index`"},
      {R"({"InsufficientFundsForRent":[1]})", "invalid type: sequence, expected struct variant"},
      {R"({"ProgramExecutionTemporarilyRestricted":{"account_index":300}})",
       "invalid value: integer `300`, expected u8"},
  };
  // Only the value route's message is compared; the text route only has to refuse the input.
  for (const auto& c : cases) {
    auto r = parse(c.json);
    ASSERT_FALSE(r.has_value()) << c.json;
    EXPECT_EQ(r.error().display(), c.message) << c.json;
    EXPECT_FALSE(from_text<TransactionError>(c.json).has_value()) << c.json;
  }
}

// Names are compared exactly and an unknown one lists every variant in order.
TEST(TransactionErrorReader, UnknownNameListsEveryVariant) {
  // Differs from AccountInUse only by its first letter's case, so the name is refused.
  auto r = parse(R"("accountInUse")");
  ASSERT_FALSE(r.has_value());
  std::string expected = "unknown variant `accountInUse`, expected one of ";
  // Builds the expected list from name() in kind order, so the message must list every kind once,
  // in declaration order.
  for (std::size_t i = 0; i < TransactionError::kind_count; ++i) {
    expected += (i ? ", `" : "`") + std::string(TransactionError::name(static_cast<K>(i))) + "`";
  }
  EXPECT_EQ(r.error().display(), expected);
  // Fixes both ends of the list, so the check does not rest only on name().
  EXPECT_TRUE(expected.starts_with(
      "unknown variant `accountInUse`, expected one of `AccountInUse`, `AccountLoadedTwice`, "
      "`AccountNotFound`"));
  EXPECT_TRUE(
      expected.ends_with("`SessionKeyExpired`, `UnsupportedProgramUpdateInBatchedTransaction`"));
}

}  // namespace
