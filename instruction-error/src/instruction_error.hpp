// Why one instruction of a source-chain transaction failed, as the chain's
// nodes report it. Read from JSON only; this system never writes one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace orvane_instruction::error {

class InstructionError {
 public:
  // Variants in declaration order; the names are also the JSON names.
  enum class Kind : std::uint8_t {
    GenericError,
    InvalidArgument,
    InvalidInstructionData,
    InvalidAccountData,
    AccountDataTooSmall,
    InsufficientFunds,
    IncorrectProgramId,
    MissingRequiredSignature,
    AccountAlreadyInitialized,
    UninitializedAccount,
    UnbalancedInstruction,
    ModifiedProgramId,
    ExternalAccountLamportSpend,
    ExternalAccountDataModified,
    ReadonlyLamportChange,
    ReadonlyDataModified,
    DuplicateAccountIndex,
    ExecutableModified,
    RentEpochModified,
    NotEnoughAccountKeys,
    AccountDataSizeChanged,
    AccountNotExecutable,
    AccountBorrowFailed,
    AccountBorrowOutstanding,
    DuplicateAccountOutOfSync,
    Custom,  // holds the failing program's own 32-bit code
    InvalidError,
    ExecutableDataModified,
    ExecutableLamportChange,
    ExecutableAccountNotRentExempt,
    UnsupportedProgramId,
    CallDepth,
    MissingAccount,
    ReentrancyNotAllowed,
    MaxSeedLengthExceeded,
    InvalidSeeds,
    InvalidRealloc,
    ComputationalBudgetExceeded,
    PrivilegeEscalation,
    ProgramEnvironmentSetupFailure,
    ProgramFailedToComplete,
    ProgramFailedToCompile,
    Immutable,
    IncorrectAuthority,
    BorshIoError,  // holds a text
    AccountNotRentExempt,
    InvalidAccountOwner,
    ArithmeticOverflow,
    UnsupportedSysvar,
    IllegalOwner,
    MaxAccountsDataAllocationsExceeded,
    MaxAccountsExceeded,
    MaxInstructionTraceLengthExceeded,
    BuiltinProgramsMustConsumeComputeUnits,
  };
  static constexpr std::size_t kind_count = 54;

  // GenericError, the first variant.
  InstructionError() noexcept : kind_(Kind::GenericError) {}
  // A variant without data. Precondition: `kind` is neither Custom nor BorshIoError.
  explicit InstructionError(Kind kind) noexcept;
  [[nodiscard]] static InstructionError custom(std::uint32_t code) noexcept;
  [[nodiscard]] static InstructionError borsh_io_error(std::string text) noexcept;

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  [[nodiscard]] static std::string_view name(Kind kind) noexcept;
  // True for Custom and BorshIoError, the two variants that carry data.
  [[nodiscard]] static bool has_data(Kind kind) noexcept;
  // The code of a Custom variant; 0 for every other variant.
  [[nodiscard]] std::uint32_t custom_code() const noexcept { return code_; }
  // The text of a BorshIoError variant; empty for every other variant.
  [[nodiscard]] const std::string& text() const noexcept { return text_; }

  // "generic instruction error", "custom program error: 0x1", ...
  [[nodiscard]] std::string display() const;

  friend bool operator==(const InstructionError&, const InstructionError&) = default;

 private:
  InstructionError(Kind kind, std::uint32_t code, std::string text) noexcept
      : kind_(kind), code_(code), text_(std::move(text)) {}

  Kind kind_;
  std::uint32_t code_ = 0;
  std::string text_;
};

// GenericError, Custom(1) (the code in decimal), BorshIoError("text").
[[nodiscard]] std::string debug_text(const InstructionError& error);

}  // namespace orvane_instruction::error
