/*
 * Turns a TransactionError into text in two ways: display() gives the human-readable message, and
 * debug_text() gives a structured form labelled with the variant's name. Values are built either
 * through the no-data constructor, which asserts that the kind carries no index, or through four
 * factories that set the index and, for InstructionError, the nested error. display() handles the
 * four data variants itself before falling back to plain_text for fixed messages. name() supplies
 * the debug label and, through json_variants, the JSON names the reader matches.
 */
#include "transaction-error/src/transaction_error.hpp"

#include <fmt/format.h>

#include <cassert>

#include "platform/core/debug.hpp"

namespace orvane_transaction_error {

namespace {

using K = TransactionError::Kind;

// Fixed texts of the variants without data.
std::string_view plain_text(K kind) noexcept {
  // Every enumerator is listed here. The four data variants break out to the empty return;
  // display() never reaches this function for them, because its own cases catch them first.
  switch (kind) {
    case K::AccountInUse:
      return "Account in use";
    case K::AccountLoadedTwice:
      return "Account loaded twice";
    case K::AccountNotFound:
      return "Attempt to debit an account but found no record of a prior credit.";
    case K::ProgramAccountNotFound:
      return "Attempt to load a program that does not exist";
    case K::InsufficientFundsForFee:
      return "Insufficient funds for fee";
    case K::InvalidAccountForFee:
      return "This account may not be used to pay transaction fees";
    case K::AlreadyProcessed:
      return "This transaction has already been processed";
    case K::BlockhashNotFound:
      return "Blockhash not found";
    case K::CallChainTooDeep:
      return "Loader call chain is too deep";
    case K::MissingSignatureForFee:
      return "Transaction requires a fee but has no signature present";
    case K::InvalidAccountIndex:
      return "Transaction contains an invalid account reference";
    case K::SignatureFailure:
      return "Transaction did not pass signature verification";
    case K::InvalidProgramForExecution:
      return "This program may not be used for executing instructions";
    case K::SanitizeFailure:
      return "Transaction failed to sanitize accounts offsets correctly";
    case K::ClusterMaintenance:
      return "Transactions are currently disabled due to cluster maintenance";
    case K::AccountBorrowOutstanding:
      return "Transaction processing left an account with an outstanding borrowed reference";
    case K::WouldExceedMaxBlockCostLimit:
      return "Transaction would exceed max Block Cost Limit";
    case K::UnsupportedVersion:
      return "Transaction version is unsupported";
    case K::InvalidWritableAccount:
      return "Transaction loads a writable account that cannot be written";
    case K::WouldExceedMaxAccountCostLimit:
      return "Transaction would exceed max account limit within the block";
    case K::WouldExceedAccountDataBlockLimit:
      return "Transaction would exceed account data limit within the block";
    case K::TooManyAccountLocks:
      return "Transaction locked too many accounts";
    case K::InvalidRentPayingAccount:
      return "Transaction leaves an account with a lower balance than rent-exempt minimum";
    case K::WouldExceedMaxVoteCostLimit:
      return "Transaction would exceed max Vote Cost Limit";
    case K::WouldExceedAccountDataTotalLimit:
      return "Transaction would exceed total account data limit";
    case K::MaxLoadedAccountsDataSizeExceeded:
      return "Transaction exceeded max loaded accounts data size cap";
    case K::InvalidLoadedAccountsDataSizeLimit:
      return "LoadedAccountsDataSizeLimit set for transaction must be greater than 0.";
    case K::ResanitizationNeeded:
      // This variant's message is identical to its name.
      return "ResanitizationNeeded";
    case K::UnbalancedTransaction:
      return "Sum of account balances before and after transaction do not match";
    case K::ProgramCacheHitMaxLimit:
      return "Program cache hit max limit";
    case K::InvalidOpenIdSignature:
      return "Invalid OpenID signature";
    case K::SessionKeyExpired:
      return "Signature session expired";
    case K::UnsupportedProgramUpdateInBatchedTransaction:
      return "Transaction either changed program or allocated more data which is not allowed in "
             "batched transaction";
    case K::InstructionError:
    case K::DuplicateInstruction:
    case K::InsufficientFundsForRent:
    case K::ProgramExecutionTemporarilyRestricted:
      break;  // texts with data: see display()
  }
  // Reached for the four data variants and for any Kind value outside the declared enumerators.
  return "";
}

}  // namespace

// json_variants builds its table from these strings, so each must spell the JSON name exactly.
// Renaming one changes which input the reader accepts and what debug_text prints. A Kind value
// outside the enum gets an empty name.
std::string_view TransactionError::name(Kind kind) noexcept {
  switch (kind) {
    case K::AccountInUse:
      return "AccountInUse";
    case K::AccountLoadedTwice:
      return "AccountLoadedTwice";
    case K::AccountNotFound:
      return "AccountNotFound";
    case K::ProgramAccountNotFound:
      return "ProgramAccountNotFound";
    case K::InsufficientFundsForFee:
      return "InsufficientFundsForFee";
    case K::InvalidAccountForFee:
      return "InvalidAccountForFee";
    case K::AlreadyProcessed:
      return "AlreadyProcessed";
    case K::BlockhashNotFound:
      return "BlockhashNotFound";
    case K::InstructionError:
      return "InstructionError";
    case K::CallChainTooDeep:
      return "CallChainTooDeep";
    case K::MissingSignatureForFee:
      return "MissingSignatureForFee";
    case K::InvalidAccountIndex:
      return "InvalidAccountIndex";
    case K::SignatureFailure:
      return "SignatureFailure";
    case K::InvalidProgramForExecution:
      return "InvalidProgramForExecution";
    case K::SanitizeFailure:
      return "SanitizeFailure";
    case K::ClusterMaintenance:
      return "ClusterMaintenance";
    case K::AccountBorrowOutstanding:
      return "AccountBorrowOutstanding";
    case K::WouldExceedMaxBlockCostLimit:
      return "WouldExceedMaxBlockCostLimit";
    case K::UnsupportedVersion:
      return "UnsupportedVersion";
    case K::InvalidWritableAccount:
      return "InvalidWritableAccount";
    case K::WouldExceedMaxAccountCostLimit:
      return "WouldExceedMaxAccountCostLimit";
    case K::WouldExceedAccountDataBlockLimit:
      return "WouldExceedAccountDataBlockLimit";
    case K::TooManyAccountLocks:
      return "TooManyAccountLocks";
    case K::InvalidRentPayingAccount:
      return "InvalidRentPayingAccount";
    case K::WouldExceedMaxVoteCostLimit:
      return "WouldExceedMaxVoteCostLimit";
    case K::WouldExceedAccountDataTotalLimit:
      return "WouldExceedAccountDataTotalLimit";
    case K::DuplicateInstruction:
      return "DuplicateInstruction";
    case K::InsufficientFundsForRent:
      return "InsufficientFundsForRent";
    case K::MaxLoadedAccountsDataSizeExceeded:
      return "MaxLoadedAccountsDataSizeExceeded";
    case K::InvalidLoadedAccountsDataSizeLimit:
      return "InvalidLoadedAccountsDataSizeLimit";
    case K::ResanitizationNeeded:
      return "ResanitizationNeeded";
    case K::ProgramExecutionTemporarilyRestricted:
      return "ProgramExecutionTemporarilyRestricted";
    case K::UnbalancedTransaction:
      return "UnbalancedTransaction";
    case K::ProgramCacheHitMaxLimit:
      return "ProgramCacheHitMaxLimit";
    case K::InvalidOpenIdSignature:
      return "InvalidOpenIdSignature";
    case K::SessionKeyExpired:
      return "SessionKeyExpired";
    case K::UnsupportedProgramUpdateInBatchedTransaction:
      return "UnsupportedProgramUpdateInBatchedTransaction";
  }
  return "";
}

// The public constructor uses this to reject data kinds. json_variants uses it to give
// InsufficientFundsForRent and ProgramExecutionTemporarilyRestricted the Struct shape, after the
// tuple and newtype variants are singled out.
bool TransactionError::has_data(Kind kind) noexcept {
  return kind == K::InstructionError || kind == K::DuplicateInstruction ||
         kind == K::InsufficientFundsForRent || kind == K::ProgramExecutionTemporarilyRestricted;
}

// The check runs only in builds without NDEBUG. index_ keeps its default 0 and instruction_ stays
// empty.
TransactionError::TransactionError(Kind kind) noexcept : kind_(kind) { assert(!has_data(kind)); }

TransactionError TransactionError::instruction_error(std::uint8_t index,
                                                     InstructionError error) noexcept {
  // The only factory that fills instruction_. display() and debug_text() dereference instruction_
  // just for this kind.
  return TransactionError(K::InstructionError, index, std::move(error));
}

TransactionError TransactionError::duplicate_instruction(std::uint8_t index) noexcept {
  // instruction_ stays empty, so the defaulted equality compares kind and index only;
  // duplicate_instruction(3) equals another duplicate_instruction(3).
  return TransactionError(K::DuplicateInstruction, index, std::nullopt);
}

TransactionError TransactionError::insufficient_funds_for_rent(
    std::uint8_t account_index) noexcept {
  // The account index is stored in index_, the same field that holds an instruction index for the
  // other two data variants.
  return TransactionError(K::InsufficientFundsForRent, account_index, std::nullopt);
}

TransactionError TransactionError::program_execution_temporarily_restricted(
    std::uint8_t account_index) noexcept {
  return TransactionError(K::ProgramExecutionTemporarilyRestricted, account_index, std::nullopt);
}

// The data variants format index_ as a number. fmt prints a uint8_t as an integer, so index 7
// gives "Transaction contains a duplicate instruction (7) that is not allowed".
std::string TransactionError::display() const {
  switch (kind_) {
    case K::InstructionError:
      // The nested error's own display text follows the colon. instruction_ is dereferenced here
      // because instruction_error() is where this kind gets its error.
      return fmt::format("Error processing Instruction {}: {}", index_, instruction_->display());
    case K::DuplicateInstruction:
      return fmt::format("Transaction contains a duplicate instruction ({}) that is not allowed",
                         index_);
    case K::InsufficientFundsForRent:
      return fmt::format("Transaction results in an account ({}) with insufficient funds for rent",
                         index_);
    case K::ProgramExecutionTemporarilyRestricted:
      return fmt::format(
          "Execution of the program referenced by account at index {} is temporarily restricted.",
          index_);
    // All other kinds take their fixed text. That text is empty for a value outside the enum.
    default:
      return std::string(plain_text(kind_));
  }
}

// Variants with positional data print as a tuple, the two account-index variants print as a record
// with an account_index field, and all remaining variants print only their name.
std::string debug_text(const TransactionError& error) {
  namespace dbg = tolvik::debug;
  const auto name = TransactionError::name(error.kind());
  switch (error.kind()) {
    case K::InstructionError:
      // The nested error is rendered through field(), after the instruction index. The dereference
      // relies on instruction_error() having set the nested error for this kind.
      return dbg::Tuple(name).field(error.index()).field(*error.instruction()).finish();
    case K::DuplicateInstruction:
      return dbg::Tuple(name).field(error.index()).finish();
    case K::InsufficientFundsForRent:
    case K::ProgramExecutionTemporarilyRestricted:
      // Both variants share one record shape, matching the {"account_index":n} object the reader
      // accepts.
      return dbg::Record(name).field("account_index", error.index()).finish();
    default:
      return std::string(name);
  }
}

}  // namespace orvane_transaction_error
