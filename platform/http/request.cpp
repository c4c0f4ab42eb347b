/*
 * Checks the caller's headers and writes the head of a JSON POST. The head holds the request line,
 * a Host line unless one is set, default and request headers with framing ones dropped, a content
 * type unless one is set, and the body's content length.
 */
#include "platform/http/request.hpp"

#include "platform/core/ascii.hpp"

#include <fmt/format.h>

namespace tolvik::http::detail {
namespace {

using ascii::iequals;

bool is_token(std::string_view name) noexcept {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // These are the token characters besides letters and digits; anything else, including a space
    // or colon, makes the name invalid.
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool is_field_value(std::string_view value) noexcept {
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    // Rejects control bytes other than tab, and DEL, so a value cannot end its line and start
    // another header; bytes from 0x80 up pass.
    if ((b < 0x20 && c != '\t') || b == 0x7f) return false;
  }
  return true;
}

bool is_framing(std::string_view name) noexcept {
  return iequals(name, "content-length") || iequals(name, "transfer-encoding");
}

bool sets(std::span<const Header> headers, std::string_view name) noexcept {
  for (const Header& h : headers) {
    if (iequals(h.name, name)) return true;
  }
  return false;
}

}  // namespace

std::expected<std::string, std::string> request_head(const Target& target,
                                                     std::span<const Header> defaults,
                                                     std::span<const Header> headers,
                                                     std::size_t body_size) {
  // Both lists are checked before any text is written, so a fault returns no partial head.
  for (const auto list : {defaults, headers}) {
    for (const Header& h : list) {
      if (!is_token(h.name)) return std::unexpected(std::string("invalid HTTP header name"));
      if (!is_field_value(h.value))
        return std::unexpected(std::string("invalid HTTP header value"));
    }
  }
  std::string head;
  head.reserve(128 + target.path.size());
  head += "POST ";
  head += target.path;
  head += " HTTP/1.1\r\n";
  // When either list sets a Host header, that header is written by the loops below instead.
  if (!sets(defaults, "host") && !sets(headers, "host")) {
    head += "host: ";
    head += target.host_header;
    head += "\r\n";
  }
  const auto add = [&head](const Header& h) {
    head += h.name;
    head += ": ";
    head += h.value;
    head += "\r\n";
  };
  for (const Header& h : defaults) {
    // Names compare case-insensitively: a default named Accept is left out when the request sets
    // accept.
    if (!is_framing(h.name) && !sets(headers, h.name)) add(h);
  }
  for (const Header& h : headers) {
    if (!is_framing(h.name)) add(h);
  }
  if (!sets(defaults, "content-type") && !sets(headers, "content-type")) {
    head += "content-type: application/json\r\n";
  }
  // Framing always comes from body_size: for a 42-byte body the head ends in content-length: 42
  // and the blank line.
  fmt::format_to(std::back_inserter(head), "content-length: {}\r\n\r\n", body_size);
  return head;
}

}  // namespace tolvik::http::detail
