// Splitting a request URL into what the client needs to connect and what it
// may show. Internal to the HTTP client.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tolvik::http::detail {

struct Target {
  bool tls = false;         // https
  std::string host;         // name or address to connect to; IPv6 without brackets
  bool host_is_ip = false;  // an IPv4 or IPv6 literal: no resolver, no SNI
  std::uint16_t port = 0;   // default port filled in
  std::string host_header;  // value of the Host header: host, and ":port" when not the default
  std::string path;         // origin-form request target: path and query, never empty
  std::string endpoint;     // scheme://host:port, lower case, without credentials, path or query
};

struct UrlError {
  std::string endpoint;  // scheme://host[:port] when the URL got that far; empty otherwise
  std::string cause;     // fixed text that never quotes the URL
};

// Reads an absolute http or https URL. Returns an error for anything else;
// the error never contains the URL's credentials, path or query.
[[nodiscard]] std::expected<Target, UrlError> parse_target(std::string_view url);

// scheme://host:port of any absolute URL with a host (default port filled in for
// http and https, left out for other schemes without one); empty otherwise.
[[nodiscard]] std::string endpoint_of(std::string_view url);

}  // namespace tolvik::http::detail
