// The error of every call of the source-chain client: the request that failed
// (when known) and what failed.
//
//   display  the kind's display text; the request is never named
//   debug    Error { request: Some(GetEpochInfo), kind: RpcError(RpcResponseError { .. }) }
//   causes   the kind, then the kind's own causes, so a printed chain shows the
//            kind's text twice
#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/core/error.hpp"
#include "platform/http/client.hpp"
#include "platform/json/error.hpp"
#include "rpc-client-api/src/request.hpp"
#include "rpc-client-api/src/rpc_error.hpp"
#include "sdk/src/signer.hpp"
#include "transaction-error/src/transaction_error.hpp"

namespace orvane_rpc_client_api::client_error {

// What failed. The variant names show in the debug text: Name(<held value's debug text>).
class ErrorKind {
 public:
  // An operating-system I/O error; shows its own text.
  struct Io {
    std::error_code error;
  };
  // An HTTP client error; shows its own text (its endpoint is scheme://host:port only).
  struct Http {
    tolvik::http::Error error;
  };
  // A failure of the HTTP middleware layer itself: "Middleware: <outermost text>".
  struct Middleware {
    tolvik::Error error;
  };
  struct RpcError {
    request::RpcError error;
  };
  // A JSON reading or writing error; shows its own text.
  struct Json {
    tolvik::json::Error error;
  };
  struct SigningError {
    orvane_sdk::signer::SignerError error;
  };
  struct TransactionError {
    orvane_transaction_error::TransactionError error;
  };
  // "Custom: <text>"
  struct Custom {
    std::string text;
  };

  using Value =
      std::variant<Io, Http, Middleware, RpcError, Json, SigningError, TransactionError, Custom>;

  // What the HTTP middleware layer reports: an HTTP client error or its own failure.
  using MiddlewareError = std::variant<tolvik::http::Error, tolvik::Error>;

  // Implicit: a kind is made from any error it can hold.
  ErrorKind(Value value) noexcept : value_(std::move(value)) {}
  ErrorKind(tolvik::http::Error error) noexcept : value_(Http{std::move(error)}) {}
  ErrorKind(request::RpcError error) noexcept : value_(RpcError{std::move(error)}) {}
  ErrorKind(tolvik::json::Error error) noexcept : value_(Json{std::move(error)}) {}
  // Http for an HTTP client error, Middleware for the layer's own failure.
  [[nodiscard]] static ErrorKind from_middleware(MiddlewareError error) noexcept;

  [[nodiscard]] const Value& value() const noexcept { return value_; }

  [[nodiscard]] std::string display() const;
  // Display texts of the kind's causes, nearest first: the HTTP client error's
  // cause, the signer error's causes; none for the other kinds.
  [[nodiscard]] std::vector<std::string> causes() const;

 private:
  Value value_;
};

[[nodiscard]] std::string debug_text(const ErrorKind& kind);

struct Error {
  std::optional<request::RpcRequest> request;
  ErrorKind kind;

  // An error without a request, as the transport makes them (implicit).
  Error(ErrorKind k) noexcept : kind(std::move(k)) {}

  // The same error naming `r` as the failed request (replacing any earlier one).
  [[nodiscard]] Error with_request(request::RpcRequest r) && noexcept {
    request = r;
    return std::move(*this);
  }

  [[nodiscard]] std::string display() const { return kind.display(); }
  // Display texts of the chain of causes, nearest first: the kind, then its causes.
  [[nodiscard]] std::vector<std::string> causes() const;
  // The boxed error of the service with the same display text and cause chain.
  [[nodiscard]] tolvik::Error boxed() const { return tolvik::Error(display(), causes()); }
};

// Error { request: Some(GetEpochInfo), kind: Http(..) }
[[nodiscard]] std::string debug_text(const Error& error);

}  // namespace orvane_rpc_client_api::client_error
