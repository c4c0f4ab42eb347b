#include "transaction-error/src/transaction_error.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/debug.hpp"

namespace {

using orvane_instruction::error::InstructionError;
using orvane_transaction_error::TransactionError;
using K = TransactionError::Kind;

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
    EXPECT_EQ(tolvik::debug::of(c.error), c.debug);
  }
}

// Only three texts end in a full stop; every variant has a text and a name.
TEST(TransactionError, OnlyThreeTextsEndInAFullStop) {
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
    EXPECT_EQ(text.back() == '.', i == 2 || i == 29 || i == 31) << text;
    EXPECT_FALSE(TransactionError::name(kind).empty()) << i;
  }
}

}  // namespace
