// Texts of the client's errors and answers, and the helpers that need no connection.
#include <boost/beast/http/status.hpp>

#include <fmt/format.h>

#include "platform/core/debug.hpp"
#include "platform/http/client.hpp"
#include "platform/http/url.hpp"

namespace tolvik::http {
namespace {

bool iequals(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string status_text(unsigned status, std::string_view sent_reason) {
  namespace bh = boost::beast::http;
  const auto known = bh::int_to_status(status);
  std::string_view reason = sent_reason;
  if (known != bh::status::unknown) {
    const auto standard = bh::obsolete_reason(known);
    reason = std::string_view(standard.data(), standard.size());
  }
  if (reason.empty()) return fmt::to_string(status);
  return fmt::format("{} {}", status, reason);
}

std::string_view kind_name(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::Builder: return "Builder";
    case ErrorKind::Request: return "Request";
    case ErrorKind::Body: return "Body";
    case ErrorKind::Decode: return "Decode";
    case ErrorKind::Status: return "Status";
  }
  return "Request";
}

}  // namespace

std::optional<std::string_view> Response::header(std::string_view name) const noexcept {
  for (const Header& h : headers) {
    if (iequals(h.name, name)) return std::string_view(h.value);
  }
  return std::nullopt;
}

std::string debug_text(const Response& response) {
  std::string headers = "{";
  for (std::size_t i = 0; i < response.headers.size(); ++i) {
    if (i) headers += ", ";
    debug::append_quoted(headers, response.headers[i].name);
    headers += ": ";
    debug::append_quoted(headers, response.headers[i].value);
  }
  headers += '}';
  return debug::Record("Response")
      .field("url", response.endpoint)
      .field("status", response.status)
      .raw("headers", headers)
      .finish();
}

Error::Error(ErrorKind kind, std::string endpoint, std::optional<std::string> cause,
             unsigned status, std::string reason, bool timeout)
    : kind_(kind),
      endpoint_(std::move(endpoint)),
      cause_(std::move(cause)),
      status_(status),
      reason_(std::move(reason)),
      timeout_(timeout) {}

std::string Error::display() const {
  std::string out;
  switch (kind_) {
    case ErrorKind::Builder: out = "builder error"; break;
    case ErrorKind::Request: out = "error sending request"; break;
    case ErrorKind::Body: out = "request or response body error"; break;
    case ErrorKind::Decode: out = "error decoding response body"; break;
    case ErrorKind::Status: {
      const char* prefix = status_ >= 400 && status_ <= 499   ? "HTTP status client error"
                           : status_ >= 500 && status_ <= 599 ? "HTTP status server error"
                                                              : "HTTP status error";
      out = fmt::format("{} ({})", prefix, status_text(status_, reason_));
      break;
    }
  }
  if (!endpoint_.empty()) {
    out += " for url (";
    out += endpoint_;
    out += ')';
  }
  if (cause_) {
    out += ": ";
    out += *cause_;
  }
  return out;
}

std::string Error::debug() const {
  debug::Record r("reqwest::Error");
  if (kind_ == ErrorKind::Status) {
    r.raw("kind", fmt::format("Status({})", status_));
  } else {
    r.raw("kind", kind_name(kind_));
  }
  if (!endpoint_.empty()) r.field("url", endpoint_);
  if (cause_) r.field("source", *cause_);
  return r.finish();
}

std::optional<Error> Client::error_for_status(std::string_view url, const Response& response) {
  if (response.status < 400 || response.status > 599) return std::nullopt;
  return Error(ErrorKind::Status, redact(url), std::nullopt, response.status, response.reason);
}

std::string Client::redact(std::string_view url) { return detail::endpoint_of(url); }

}  // namespace tolvik::http
