// Failures of a source-chain transaction signer. This system never signs
// source-chain transactions; the client error can carry one of these and
// prints it with its cause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "transaction-error/src/transaction_error.hpp"

namespace orvane_sdk::signer {

namespace presigner {

// The failure of a signer that holds a signature made in advance.
enum class PresignerError : std::uint8_t { VerificationFailure };

// "pre-generated signature cannot verify data"
[[nodiscard]] std::string display(PresignerError error);
// VerificationFailure
[[nodiscard]] std::string debug_text(PresignerError error);

}  // namespace presigner

using orvane_transaction_error::TransactionError;
using presigner::PresignerError;

class SignerError {
 public:
  // Variants in declaration order.
  enum class Kind : std::uint8_t {
    KeypairPubkeyMismatch,
    NotEnoughSigners,
    TransactionError,  // holds a TransactionError
    Custom,            // holds a text
    PresignerError,    // holds a PresignerError
    Connection,        // holds a text
    InvalidInput,      // holds a text
    NoDeviceFound,
    Protocol,    // holds a text
    UserCancel,  // holds a text
    TooManySigners,
  };

  // A variant without data: KeypairPubkeyMismatch, NotEnoughSigners,
  // NoDeviceFound or TooManySigners (precondition).
  explicit SignerError(Kind kind) noexcept;
  // A variant holding a text: Custom, Connection, InvalidInput, Protocol or
  // UserCancel (precondition).
  SignerError(Kind kind, std::string text) noexcept;
  explicit SignerError(TransactionError error) noexcept;
  explicit SignerError(PresignerError error) noexcept;

  [[nodiscard]] Kind kind() const noexcept;
  [[nodiscard]] static std::string_view name(Kind kind) noexcept;
  // The held text; nullptr unless the variant holds one.
  [[nodiscard]] const std::string* text() const noexcept;
  // The held transaction error; nullptr unless the variant is TransactionError.
  [[nodiscard]] const TransactionError* transaction_error() const noexcept;
  // The held presigner error; nullptr unless the variant is PresignerError.
  [[nodiscard]] const PresignerError* presigner_error() const noexcept;

  // "not enough signers", "custom error: x", "transaction error", ...
  // The held error of TransactionError and PresignerError is not part of it.
  [[nodiscard]] std::string display() const;
  // Display texts of the chain of causes, nearest first: the held
  // TransactionError or PresignerError, which have no cause of their own;
  // empty for every other variant.
  [[nodiscard]] std::vector<std::string> causes() const;

  friend bool operator==(const SignerError&, const SignerError&) = default;

 private:
  Kind kind_;
  std::variant<std::monostate, std::string, TransactionError, PresignerError> value_;
};

// NotEnoughSigners, Custom("x"), TransactionError(AccountInUse),
// PresignerError(VerificationFailure).
[[nodiscard]] std::string debug_text(const SignerError& error);

}  // namespace orvane_sdk::signer
