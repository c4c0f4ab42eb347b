// Texts of the client's errors and answers, and the helpers that need no connection.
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

// The registered reason phrases; empty for an unregistered code.
std::string_view standard_reason(unsigned status) noexcept {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non-Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return {};
  }
}

std::string status_text(unsigned status, std::string_view sent_reason) {
  std::string_view reason = standard_reason(status);
  if (reason.empty()) reason = sent_reason;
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
