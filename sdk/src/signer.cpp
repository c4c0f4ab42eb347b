/*
 * Implements a tagged error: kind_ names the variant, and value_ holds its data, which is a text,
 * a TransactionError, a PresignerError or nothing. In debug builds, the constructors check that
 * the kind matches the data. The accessors return nullptr when the variant holds no such data, and
 * display, causes and debug_text each read the kind and value together to build their text.
 */
#include "sdk/src/signer.hpp"

#include <fmt/format.h>

#include <cassert>

#include "platform/core/debug.hpp"

namespace orvane_sdk::signer {

namespace presigner {

std::string display(PresignerError) { return "pre-generated signature cannot verify data"; }

std::string debug_text(PresignerError) { return "VerificationFailure"; }

}  // namespace presigner

namespace {

using K = SignerError::Kind;

// Used only inside asserts, which vanish under NDEBUG; the attribute keeps those builds free of
// unused-function warnings.
[[maybe_unused]] bool holds_text(K kind) noexcept {
  return kind == K::Custom || kind == K::Connection || kind == K::InvalidInput ||
         kind == K::Protocol || kind == K::UserCancel;
}

[[maybe_unused]] bool holds_nothing(K kind) noexcept {
  return kind == K::KeypairPubkeyMismatch || kind == K::NotEnoughSigners ||
         kind == K::NoDeviceFound || kind == K::TooManySigners;
}

}  // namespace

// value_ stays monostate, so text, transaction_error and presigner_error all return nullptr.
SignerError::SignerError(Kind kind) noexcept : kind_(kind) { assert(holds_nothing(kind)); }

SignerError::SignerError(Kind kind, std::string text) noexcept
    : kind_(kind), value_(std::move(text)) {
  assert(holds_text(kind));
}

SignerError::SignerError(TransactionError error) noexcept
    : kind_(K::TransactionError), value_(std::move(error)) {}

SignerError::SignerError(PresignerError error) noexcept : kind_(K::PresignerError), value_(error) {}

SignerError::Kind SignerError::kind() const noexcept { return kind_; }

std::string_view SignerError::name(Kind kind) noexcept {
  switch (kind) {
    case K::KeypairPubkeyMismatch:
      return "KeypairPubkeyMismatch";
    case K::NotEnoughSigners:
      return "NotEnoughSigners";
    case K::TransactionError:
      return "TransactionError";
    case K::Custom:
      return "Custom";
    case K::PresignerError:
      return "PresignerError";
    case K::Connection:
      return "Connection";
    case K::InvalidInput:
      return "InvalidInput";
    case K::NoDeviceFound:
      return "NoDeviceFound";
    case K::Protocol:
      return "Protocol";
    case K::UserCancel:
      return "UserCancel";
    case K::TooManySigners:
      return "TooManySigners";
  }
  // Reached only for a value outside the listed enumerators, for instance one cast from a raw
  // byte.
  return "";
}

const std::string* SignerError::text() const noexcept { return std::get_if<std::string>(&value_); }

const TransactionError* SignerError::transaction_error() const noexcept {
  return std::get_if<TransactionError>(&value_);
}

const PresignerError* SignerError::presigner_error() const noexcept {
  return std::get_if<PresignerError>(&value_);
}

std::string SignerError::display() const {
  // Dereferences without a check: it is called only for the five text kinds, which the
  // two-argument constructor requires.
  const auto held = [&] { return *text(); };
  switch (kind_) {
    case K::KeypairPubkeyMismatch:
      return "keypair-pubkey mismatch";
    case K::NotEnoughSigners:
      return "not enough signers";
    case K::TransactionError:
      return "transaction error";
    case K::Custom:
      return "custom error: " + held();
    case K::PresignerError:
      return "presigner error";
    case K::Connection:
      return "connection error: " + held();
    case K::InvalidInput:
      return "invalid input: " + held();
    case K::NoDeviceFound:
      return "no device found";
    case K::Protocol:
    // These two show the held text alone, with no prefix.
    case K::UserCancel:
      return held();
    case K::TooManySigners:
      return "too many signers";
  }
  return {};
}

std::vector<std::string> SignerError::causes() const {
  // Only the two kinds that hold an error have a cause, and that error's own display is the single
  // entry.
  if (const auto* e = std::get_if<TransactionError>(&value_)) return {e->display()};
  if (const auto* e = std::get_if<PresignerError>(&value_)) return {presigner::display(*e)};
  return {};
}

std::string debug_text(const SignerError& error) {
  namespace dbg = tolvik::debug;
  dbg::Tuple out(SignerError::name(error.kind()));
  // value_ holds one alternative, so at most one of these three adds to the tuple; the presigner
  // error goes in through raw as its bare name rather than as a field.
  if (const auto* text = error.text()) out.field(*text);
  if (const auto* e = error.transaction_error()) out.field(*e);
  if (const auto* e = error.presigner_error()) out.raw(presigner::debug_text(*e));
  return out.finish();
}

}  // namespace orvane_sdk::signer
