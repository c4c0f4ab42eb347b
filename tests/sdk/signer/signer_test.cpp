/*
 * Checks the three ways a SignerError presents itself: its display text, the debug form from the
 * platform's debug formatter, and its list of cause messages. Each row pairs one error with the
 * exact expected strings, and one loop compares all three.
 */
#include "sdk/src/signer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/debug.hpp"

namespace {

using orvane_sdk::signer::PresignerError;
using orvane_sdk::signer::SignerError;
using orvane_transaction_error::TransactionError;
using K = SignerError::Kind;

// One row holds the error, its expected display text, its debug form and its causes. Causes stay
// empty unless the error wraps another error.
struct Case {
  SignerError error;
  std::string display;
  std::string debug;
  std::vector<std::string> causes;
};

TEST(SignerError, DisplayDebugAndCauses) {
  const Case cases[] = {
      {SignerError(K::KeypairPubkeyMismatch),
       "keypair-pubkey mismatch",
       "KeypairPubkeyMismatch",
       {}},
      {SignerError(K::NotEnoughSigners), "not enough signers", "NotEnoughSigners", {}},
      {SignerError(K::NoDeviceFound), "no device found", "NoDeviceFound", {}},
      {SignerError(K::TooManySigners), "too many signers", "TooManySigners", {}},
      {SignerError(K::Custom, "x"), "custom error: x", R"(Custom("x"))", {}},
      {SignerError(K::Connection, "refused"),
       "connection error: refused",
       R"(Connection("refused"))",
       {}},
      {SignerError(K::InvalidInput, "bad \"key\""),
       "invalid input: bad \"key\"",
       R"(InvalidInput("bad \"key\""))",
       {}},
      // Protocol and UserCancel show their text alone, so an empty text shows nothing.
      {SignerError(K::Protocol, "p"), "p", R"(Protocol("p"))", {}},
      {SignerError(K::UserCancel, ""), "", R"(UserCancel(""))", {}},
      // The held error is not part of the display text; it is the cause, which has none.
      {SignerError(TransactionError(TransactionError::Kind::AccountInUse)),
       "transaction error",
       "TransactionError(AccountInUse)",
       {"Account in use"}},
      {SignerError(TransactionError::duplicate_instruction(3)),
       "transaction error",
       "TransactionError(DuplicateInstruction(3))",
       {"Transaction contains a duplicate instruction (3) that is not allowed"}},
      {SignerError(PresignerError::VerificationFailure),
       "presigner error",
       "PresignerError(VerificationFailure)",
       {"pre-generated signature cannot verify data"}},
  };
  for (const auto& c : cases) {
    // The debug form labels a failing display or cause check, so the row can be found without an
    // index.
    EXPECT_EQ(c.error.display(), c.display) << c.debug;
    EXPECT_EQ(tolvik::debug::of(c.error), c.debug);
    // Causes are compared as a whole list, so an extra or a missing cause fails as surely as a
    // wrong text.
    EXPECT_EQ(c.error.causes(), c.causes) << c.debug;
  }
}

}  // namespace
