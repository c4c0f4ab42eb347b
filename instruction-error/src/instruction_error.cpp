/*
 * Gives each instruction error kind two texts: a sentence for display and the bare kind name for
 * debug output. Most kinds carry no data and map to a fixed sentence through plain_text. Custom
 * keeps a numeric code and BorshIoError keeps a text, and only those two build their sentence and
 * debug tuple from the stored field. Objects of those two kinds come from the custom and
 * borsh_io_error factories, while the one-argument constructor accepts only the other kinds.
 */
#include "instruction-error/src/instruction_error.hpp"

#include <fmt/format.h>

#include <cassert>

#include "platform/core/debug.hpp"

namespace orvane_instruction::error {

namespace {

using K = InstructionError::Kind;

// Fixed texts of the variants without data.
std::string_view plain_text(K kind) noexcept {
  // The switch lists the kinds without a default, so a compiler warning for unhandled enumerators
  // can flag a kind added later. Every text is a string literal with static storage, so the
  // returned string_view stays valid after the call.
  switch (kind) {
    case K::GenericError:
      return "generic instruction error";
    case K::InvalidArgument:
      return "invalid program argument";
    case K::InvalidInstructionData:
      return "invalid instruction data";
    case K::InvalidAccountData:
      return "invalid account data for instruction";
    case K::AccountDataTooSmall:
      return "account data too small for instruction";
    case K::InsufficientFunds:
      return "insufficient funds for instruction";
    case K::IncorrectProgramId:
      return "incorrect program id for instruction";
    case K::MissingRequiredSignature:
      return "missing required signature for instruction";
    case K::AccountAlreadyInitialized:
      return "instruction requires an uninitialized account";
    case K::UninitializedAccount:
      return "instruction requires an initialized account";
    case K::UnbalancedInstruction:
      return "sum of account balances before and after instruction do not match";
    case K::ModifiedProgramId:
      return "instruction illegally modified the program id of an account";
    case K::ExternalAccountLamportSpend:
      return "instruction spent from the balance of an account it does not own";
    case K::ExternalAccountDataModified:
      return "instruction modified data of an account it does not own";
    case K::ReadonlyLamportChange:
      return "instruction changed the balance of a read-only account";
    case K::ReadonlyDataModified:
      return "instruction modified data of a read-only account";
    case K::DuplicateAccountIndex:
      return "instruction contains duplicate accounts";
    case K::ExecutableModified:
      return "instruction changed executable bit of an account";
    case K::RentEpochModified:
      return "instruction modified rent epoch of an account";
    case K::NotEnoughAccountKeys:
      return "insufficient account keys for instruction";
    case K::AccountDataSizeChanged:
      return "program other than the account's owner changed the size of the account data";
    case K::AccountNotExecutable:
      return "instruction expected an executable account";
    case K::AccountBorrowFailed:
      return "instruction tries to borrow reference for an account which is already borrowed";
    case K::AccountBorrowOutstanding:
      return "instruction left account with an outstanding borrowed reference";
    case K::DuplicateAccountOutOfSync:
      return "instruction modifications of multiply-passed account differ";
    case K::InvalidError:
      return "program returned invalid error code";
    case K::ExecutableDataModified:
      return "instruction changed executable accounts data";
    case K::ExecutableLamportChange:
      return "instruction changed the balance of an executable account";
    case K::ExecutableAccountNotRentExempt:
      return "executable accounts must be rent exempt";
    case K::UnsupportedProgramId:
      return "Unsupported program id";
    case K::CallDepth:
      return "Cross-program invocation call depth too deep";
    case K::MissingAccount:
      return "An account required by the instruction is missing";
    case K::ReentrancyNotAllowed:
      return "Cross-program invocation reentrancy not allowed for this instruction";
    case K::MaxSeedLengthExceeded:
      return "Length of the seed is too long for address generation";
    case K::InvalidSeeds:
      return "Provided seeds do not result in a valid address";
    case K::InvalidRealloc:
      return "Failed to reallocate account data";
    case K::ComputationalBudgetExceeded:
      return "Computational budget exceeded";
    case K::PrivilegeEscalation:
      return "Cross-program invocation with unauthorized signer or writable account";
    case K::ProgramEnvironmentSetupFailure:
      return "Failed to create program execution environment";
    case K::ProgramFailedToComplete:
      return "Program failed to complete";
    case K::ProgramFailedToCompile:
      return "Program failed to compile";
    case K::Immutable:
      return "Account is immutable";
    case K::IncorrectAuthority:
      return "Incorrect authority provided";
    case K::AccountNotRentExempt:
      return "An account does not have enough lamports to be rent-exempt";
    case K::InvalidAccountOwner:
      return "Invalid account owner";
    case K::ArithmeticOverflow:
      return "Program arithmetic overflowed";
    case K::UnsupportedSysvar:
      return "Unsupported sysvar";
    case K::IllegalOwner:
      return "Provided owner is not allowed";
    case K::MaxAccountsDataAllocationsExceeded:
      return "Accounts data allocations exceeded the maximum allowed per transaction";
    case K::MaxAccountsExceeded:
      return "Max accounts exceeded";
    case K::MaxInstructionTraceLengthExceeded:
      return "Max instruction trace length exceeded";
    case K::BuiltinProgramsMustConsumeComputeUnits:
      return "Builtin programs must consume compute units";
    // These two fall through to the empty text. display() handles both itself and never calls
    // plain_text for them.
    case K::Custom:
    case K::BorshIoError:
      break;  // texts with data: see display()
  }
  // Reached for the two data kinds and for any Kind value not listed above, such as one cast from
  // an unknown integer. The result is then an empty text.
  return "";
}

}  // namespace

// Returns the enumerator's spelling, which debug_text uses as the whole debug text or as the tuple
// label. Unlike plain_text, it names Custom and BorshIoError too.
std::string_view InstructionError::name(Kind kind) noexcept {
  switch (kind) {
    case K::GenericError:
      return "GenericError";
    case K::InvalidArgument:
      return "InvalidArgument";
    case K::InvalidInstructionData:
      return "InvalidInstructionData";
    case K::InvalidAccountData:
      return "InvalidAccountData";
    case K::AccountDataTooSmall:
      return "AccountDataTooSmall";
    case K::InsufficientFunds:
      return "InsufficientFunds";
    case K::IncorrectProgramId:
      return "IncorrectProgramId";
    case K::MissingRequiredSignature:
      return "MissingRequiredSignature";
    case K::AccountAlreadyInitialized:
      return "AccountAlreadyInitialized";
    case K::UninitializedAccount:
      return "UninitializedAccount";
    case K::UnbalancedInstruction:
      return "UnbalancedInstruction";
    case K::ModifiedProgramId:
      return "ModifiedProgramId";
    case K::ExternalAccountLamportSpend:
      return "ExternalAccountLamportSpend";
    case K::ExternalAccountDataModified:
      return "ExternalAccountDataModified";
    case K::ReadonlyLamportChange:
      return "ReadonlyLamportChange";
    case K::ReadonlyDataModified:
      return "ReadonlyDataModified";
    case K::DuplicateAccountIndex:
      return "DuplicateAccountIndex";
    case K::ExecutableModified:
      return "ExecutableModified";
    case K::RentEpochModified:
      return "RentEpochModified";
    case K::NotEnoughAccountKeys:
      return "NotEnoughAccountKeys";
    case K::AccountDataSizeChanged:
      return "AccountDataSizeChanged";
    case K::AccountNotExecutable:
      return "AccountNotExecutable";
    case K::AccountBorrowFailed:
      return "AccountBorrowFailed";
    case K::AccountBorrowOutstanding:
      return "AccountBorrowOutstanding";
    case K::DuplicateAccountOutOfSync:
      return "DuplicateAccountOutOfSync";
    case K::Custom:
      return "Custom";
    case K::InvalidError:
      return "InvalidError";
    case K::ExecutableDataModified:
      return "ExecutableDataModified";
    case K::ExecutableLamportChange:
      return "ExecutableLamportChange";
    case K::ExecutableAccountNotRentExempt:
      return "ExecutableAccountNotRentExempt";
    case K::UnsupportedProgramId:
      return "UnsupportedProgramId";
    case K::CallDepth:
      return "CallDepth";
    case K::MissingAccount:
      return "MissingAccount";
    case K::ReentrancyNotAllowed:
      return "ReentrancyNotAllowed";
    case K::MaxSeedLengthExceeded:
      return "MaxSeedLengthExceeded";
    case K::InvalidSeeds:
      return "InvalidSeeds";
    case K::InvalidRealloc:
      return "InvalidRealloc";
    case K::ComputationalBudgetExceeded:
      return "ComputationalBudgetExceeded";
    case K::PrivilegeEscalation:
      return "PrivilegeEscalation";
    case K::ProgramEnvironmentSetupFailure:
      return "ProgramEnvironmentSetupFailure";
    case K::ProgramFailedToComplete:
      return "ProgramFailedToComplete";
    case K::ProgramFailedToCompile:
      return "ProgramFailedToCompile";
    case K::Immutable:
      return "Immutable";
    case K::IncorrectAuthority:
      return "IncorrectAuthority";
    case K::BorshIoError:
      return "BorshIoError";
    case K::AccountNotRentExempt:
      return "AccountNotRentExempt";
    case K::InvalidAccountOwner:
      return "InvalidAccountOwner";
    case K::ArithmeticOverflow:
      return "ArithmeticOverflow";
    case K::UnsupportedSysvar:
      return "UnsupportedSysvar";
    case K::IllegalOwner:
      return "IllegalOwner";
    case K::MaxAccountsDataAllocationsExceeded:
      return "MaxAccountsDataAllocationsExceeded";
    case K::MaxAccountsExceeded:
      return "MaxAccountsExceeded";
    case K::MaxInstructionTraceLengthExceeded:
      return "MaxInstructionTraceLengthExceeded";
    case K::BuiltinProgramsMustConsumeComputeUnits:
      return "BuiltinProgramsMustConsumeComputeUnits";
  }
  // Reached only for a Kind value matching none of the cases, which yields an empty name.
  return "";
}

// These are the only two kinds whose display and debug texts read stored fields. The constructor's
// assert and both switches below rely on this set.
bool InstructionError::has_data(Kind kind) noexcept {
  return kind == K::Custom || kind == K::BorshIoError;
}

// The assert runs only in builds without NDEBUG, so callers must still create Custom and
// BorshIoError through their factories.
InstructionError::InstructionError(Kind kind) noexcept : kind_(kind) { assert(!has_data(kind)); }

// Stores the code with an empty text through the three-argument constructor.
InstructionError InstructionError::custom(std::uint32_t code) noexcept {
  return InstructionError(K::Custom, code, {});
}

// Stores code 0 and moves the text in; the caller's string is left moved-from.
InstructionError InstructionError::borsh_io_error(std::string text) noexcept {
  return InstructionError(K::BorshIoError, 0, std::move(text));
}

std::string InstructionError::display() const {
  switch (kind_) {
    case K::Custom:
      // {:#x} prints lowercase hex with a 0x prefix. For example, code 42 gives "custom program
      // error: 0x2a", and code 0 gives "0x0".
      return fmt::format("custom program error: {:#x}", code_);
    case K::BorshIoError:
      // The stored text is appended verbatim after the colon; an empty text leaves the sentence
      // ending in ": ".
      return fmt::format("Failed to serialize or deserialize account data: {}", text_);
    // Every other kind copies its fixed sentence into a new string.
    default:
      return std::string(plain_text(kind_));
  }
}

// Data kinds become a dbg::Tuple labelled with the kind name and holding the one stored field. For
// example, Custom with code 42 gets the label "Custom" and the field 42, and the tuple formatter
// renders them.
std::string debug_text(const InstructionError& error) {
  namespace dbg = tolvik::debug;
  const auto name = InstructionError::name(error.kind());
  switch (error.kind()) {
    case K::Custom:
      // Only the code goes into the tuple; Custom's empty text is not shown.
      return dbg::Tuple(name).field(error.custom_code()).finish();
    case K::BorshIoError:
      return dbg::Tuple(name).field(error.text()).finish();
    default:
      // Kinds without data print as the bare name, with no tuple wrapping.
      return std::string(name);
  }
}

}  // namespace orvane_instruction::error
