/*
 * Gives client errors their text forms: display for people, causes as a chain of display texts,
 * and debug_text in a Name(..) / Name { field: .. } layout built with the debug helpers.
 * ErrorKind's variants are dispatched with std::visit, and Error's chain starts with its kind's
 * display text followed by the kind's own causes.
 */
#include "rpc-client-api/src/client_error.hpp"

#include <fmt/format.h>

#include "platform/core/debug.hpp"

namespace orvane_rpc_client_api::client_error {

namespace dbg = tolvik::debug;

// An HTTP client error becomes Http, the same kind its implicit constructor makes; any other value
// must be the tolvik::Error alternative, taken with std::get.
ErrorKind ErrorKind::from_middleware(MiddlewareError error) noexcept {
  if (auto* http = std::get_if<tolvik::http::Error>(&error)) return ErrorKind(std::move(*http));
  return ErrorKind(Value(Middleware{std::move(std::get<tolvik::Error>(error))}));
}

// Most kinds show their held error's own text unchanged; only Middleware and Custom add a prefix.
std::string ErrorKind::display() const {
  struct Visit {
    std::string operator()(const Io& v) const { return v.error.message(); }
    std::string operator()(const Http& v) const { return v.error.display(); }
    std::string operator()(const Middleware& v) const { return "Middleware: " + v.error.display(); }
    std::string operator()(const RpcError& v) const { return v.error.display(); }
    std::string operator()(const Json& v) const { return v.error.display(); }
    std::string operator()(const SigningError& v) const { return v.error.display(); }
    std::string operator()(const TransactionError& v) const { return v.error.display(); }
    std::string operator()(const Custom& v) const { return "Custom: " + v.text; }
  };
  return std::visit(Visit{}, value_);
}

// Only Http and SigningError have causes; an Http error gives at most one.
std::vector<std::string> ErrorKind::causes() const {
  if (const auto* http = std::get_if<Http>(&value_)) {
    if (http->error.cause()) return {*http->error.cause()};
    return {};
  }
  if (const auto* signing = std::get_if<SigningError>(&value_)) return signing->error.causes();
  return {};
}

std::string debug_text(const ErrorKind& kind) {
  using K = ErrorKind;
  struct Visit {
    std::string operator()(const K::Io& v) const {
      // An Io error shows as Io(Os { code, message }), using the error_code's numeric value and
      // message text.
      return dbg::Tuple("Io")
          .raw(dbg::Record("Os")
                   .field("code", v.error.value())
                   .field("message", v.error.message())
                   .finish())
          .finish();
    }
    std::string operator()(const K::Http& v) const {
      return dbg::Tuple("Http").raw(v.error.debug()).finish();
    }
    std::string operator()(const K::Middleware& v) const {
      return dbg::Tuple("Middleware").raw(v.error.debug()).finish();
    }
    std::string operator()(const K::RpcError& v) const {
      return dbg::Tuple("RpcError").field(v.error).finish();
    }
    std::string operator()(const K::Json& v) const {
      return dbg::Tuple("Json").raw(v.error.debug()).finish();
    }
    std::string operator()(const K::SigningError& v) const {
      return dbg::Tuple("SigningError").field(v.error).finish();
    }
    std::string operator()(const K::TransactionError& v) const {
      return dbg::Tuple("TransactionError").field(v.error).finish();
    }
    std::string operator()(const K::Custom& v) const {
      return dbg::Tuple("Custom").field(v.text).finish();
    }
  };
  return std::visit(Visit{}, kind.value());
}

// For an Http kind whose error has cause c, the chain is [kind display, c].
std::vector<std::string> Error::causes() const {
  std::vector<std::string> out{kind.display()};
  for (auto& c : kind.causes()) out.push_back(std::move(c));
  return out;
}

// The request is optional and printed through its own debug text; the kind through debug_text
// above.
std::string debug_text(const Error& error) {
  return dbg::Record("Error").field("request", error.request).field("kind", error.kind).finish();
}

}  // namespace orvane_rpc_client_api::client_error
