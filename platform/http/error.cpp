// Texts of the client's errors and answers, and the helpers that need no connection.
#include <utility>

#include <fmt/format.h>

#include "platform/core/debug.hpp"
#include "platform/core/ascii.hpp"
#include "platform/http/client.hpp"
#include "platform/http/url.hpp"

namespace tolvik::http {
namespace {

using ascii::iequals;

// The registered reason phrases, by code.
constexpr std::pair<unsigned, std::string_view> kReasons[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"}};

// Empty for an unregistered code.
std::string_view standard_reason(unsigned status) noexcept {
  // Linear search of the table; a code missing from it yields an empty view, which status_text
  // reads as "unregistered".
  for (const auto& [code, reason] : kReasons) {
    if (code == status) return reason;
  }
  return {};
}

std::string status_text(unsigned status, std::string_view sent_reason) {
  // A registered phrase wins over whatever the server sent: 404 with a sent reason "Nope" gives
  // "404 Not Found".
  if (const auto reason = standard_reason(status); !reason.empty()) {
    return fmt::format("{} {}", status, reason);
  }
  // For an unregistered code the text falls back to the server's reason, and to the bare number
  // when that is empty too: 599 with an empty reason gives "599".
  if (sent_reason.empty()) return fmt::to_string(status);
  // The peer's own words, escaped as every text from outside is.
  return fmt::format("{} {}", status, debug::escaped(sent_reason));
}

std::string_view kind_name(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::Builder:
      return "Builder";
    case ErrorKind::Request:
      return "Request";
    case ErrorKind::Body:
      return "Body";
    case ErrorKind::Decode:
      return "Decode";
    case ErrorKind::Status:
      return "Status";
  }
  // Reached only by a value outside the enumerators; such a kind is named "Request".
  return "Request";
}

}  // namespace

// Scans in received order, so with a repeated header only the first value is returned; the view
// points into this Response's header storage and lives only as long as that header does.
std::optional<std::string_view> Response::header(std::string_view name) const noexcept {
  for (const Header& h : headers) {
    if (iequals(h.name, name)) return std::string_view(h.value);
  }
  return std::nullopt;
}

std::string debug_text(const Response& response) {
  std::string headers = "{";
  // Each name and value is quoted on its own, pairs separated by ", "; no headers gives "{}".
  for (std::size_t i = 0; i < response.headers.size(); ++i) {
    if (i) headers += ", ";
    debug::append_quoted(headers, response.headers[i].name);
    headers += ": ";
    debug::append_quoted(headers, response.headers[i].value);
  }
  headers += '}';
  // The assembled block goes in through raw because its parts are already quoted.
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
    case ErrorKind::Builder:
      out = "builder error";
      break;
    case ErrorKind::Request:
      out = "error sending request";
      break;
    case ErrorKind::Body:
      out = "request or response body error";
      break;
    case ErrorKind::Decode:
      out = "error decoding response body";
      break;
    case ErrorKind::Status: {
      // Only 400–499 and 500–599 get the client and server prefixes; any other code, such as 301,
      // gets the plain one.
      const char* prefix = status_ >= 400 && status_ <= 499   ? "HTTP status client error"
                           : status_ >= 500 && status_ <= 599 ? "HTTP status server error"
                                                              : "HTTP status error";
      out = fmt::format("{} ({})", prefix, status_text(status_, reason_));
      break;
    }
  }
  // The url part is left out when the endpoint is empty, for example when the URL did not parse.
  if (!endpoint_.empty()) {
    out += " for url (";
    out += endpoint_;
    out += ')';
  }
  // The cause comes last, after the url part, so the message and url read first.
  if (cause_) {
    out += ": ";
    out += *cause_;
  }
  return out;
}

std::string Error::debug() const {
  debug::Record r("reqwest::Error");
  // Only the Status kind carries its code, as "Status(429)"; the reason phrase is left out of this
  // form but shown by display.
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
  // Anything outside 400–599 is not an error here, whether 1xx, 2xx, 3xx or a code past 599.
  if (response.status < 400 || response.status > 599) return std::nullopt;
  // The endpoint goes through redact, so the error text never holds the path, query or
  // credentials; there is no cause, and the server's reason is kept for unregistered codes.
  return Error(ErrorKind::Status, redact(url), std::nullopt, response.status, response.reason);
}

// Delegates to the URL parser, which fills in the default port for the scheme.
std::string Client::redact(std::string_view url) { return detail::endpoint_of(url); }

}  // namespace tolvik::http
