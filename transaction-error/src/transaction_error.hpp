// Why a source-chain transaction failed, as the chain's nodes report it.
// Read from JSON only; this system never writes one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "instruction-error/src/instruction_error.hpp"

namespace orvane_transaction_error {

using orvane_instruction::error::InstructionError;

class TransactionError {
 public:
  // Variants in declaration order; the names are also the JSON names.
  enum class Kind : std::uint8_t {
    AccountInUse,
    AccountLoadedTwice,
    AccountNotFound,
    ProgramAccountNotFound,
    InsufficientFundsForFee,
    InvalidAccountForFee,
    AlreadyProcessed,
    BlockhashNotFound,
    InstructionError,  // instruction index and the instruction's error
    CallChainTooDeep,
    MissingSignatureForFee,
    InvalidAccountIndex,
    SignatureFailure,
    InvalidProgramForExecution,
    SanitizeFailure,
    ClusterMaintenance,
    AccountBorrowOutstanding,
    WouldExceedMaxBlockCostLimit,
    UnsupportedVersion,
    InvalidWritableAccount,
    WouldExceedMaxAccountCostLimit,
    WouldExceedAccountDataBlockLimit,
    TooManyAccountLocks,
    InvalidRentPayingAccount,
    WouldExceedMaxVoteCostLimit,
    WouldExceedAccountDataTotalLimit,
    DuplicateInstruction,      // instruction index
    InsufficientFundsForRent,  // account_index
    MaxLoadedAccountsDataSizeExceeded,
    InvalidLoadedAccountsDataSizeLimit,
    ResanitizationNeeded,
    ProgramExecutionTemporarilyRestricted,  // account_index
    UnbalancedTransaction,
    ProgramCacheHitMaxLimit,
    InvalidOpenIdSignature,
    SessionKeyExpired,
    UnsupportedProgramUpdateInBatchedTransaction,
  };
  static constexpr std::size_t kind_count = 37;

  // AccountInUse, the first variant.
  TransactionError() noexcept : kind_(Kind::AccountInUse) {}
  // A variant without data. Precondition: `kind` is none of the four variants
  // that carry an index (see `has_data`).
  explicit TransactionError(Kind kind) noexcept;
  [[nodiscard]] static TransactionError instruction_error(std::uint8_t index,
                                                          InstructionError error) noexcept;
  [[nodiscard]] static TransactionError duplicate_instruction(std::uint8_t index) noexcept;
  [[nodiscard]] static TransactionError insufficient_funds_for_rent(
      std::uint8_t account_index) noexcept;
  [[nodiscard]] static TransactionError program_execution_temporarily_restricted(
      std::uint8_t account_index) noexcept;

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  [[nodiscard]] static std::string_view name(Kind kind) noexcept;
  [[nodiscard]] static bool has_data(Kind kind) noexcept;
  // The instruction index (InstructionError, DuplicateInstruction) or the
  // account index (InsufficientFundsForRent, ProgramExecutionTemporarilyRestricted);
  // 0 for every other variant.
  [[nodiscard]] std::uint8_t index() const noexcept { return index_; }
  // The failing instruction's error; present only for the InstructionError variant.
  [[nodiscard]] const std::optional<InstructionError>& instruction() const noexcept {
    return instruction_;
  }

  // "Account in use", "Error processing Instruction 0: custom program error: 0x1", ...
  [[nodiscard]] std::string display() const;

  friend bool operator==(const TransactionError&, const TransactionError&) = default;

 private:
  TransactionError(Kind kind, std::uint8_t index,
                   std::optional<InstructionError> instruction) noexcept
      : kind_(kind), index_(index), instruction_(std::move(instruction)) {}

  Kind kind_;
  std::uint8_t index_ = 0;
  std::optional<InstructionError> instruction_;
};

// AccountInUse, InstructionError(0, Custom(1)), DuplicateInstruction(7),
// InsufficientFundsForRent { account_index: 1 }.
[[nodiscard]] std::string debug_text(const TransactionError& error);

}  // namespace orvane_transaction_error
