/*
 * Parses an absolute URL with Boost.URL. split checks and lower-cases the scheme and host and
 * picks the port. parse_target and endpoint_of build their texts from the resulting Parts, never
 * from the raw URL, so user info does not reach them. parse_target also accepts only http and
 * https, and adds the Host header value and the request path.
 */
#include "platform/http/url.hpp"

#include <optional>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <fmt/format.h>

namespace tolvik::http::detail {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

struct Parts {
  std::string scheme;      // lower case
  std::string host;        // to connect to
  std::string shown_host;  // as written in texts: brackets around IPv6
  bool host_is_ip = false;
  std::optional<std::uint16_t> port;  // explicit port, or the scheme's default
  bool port_invalid = false;
  bool explicit_port = false;
};

// Everything except the path and query; the latter are read by the caller.
std::expected<std::pair<boost::urls::url_view, Parts>, std::string> split(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed)
    return std::unexpected(std::string("relative URL without a base or invalid URL syntax"));
  const boost::urls::url_view u = *parsed;
  Parts p;
  p.scheme = lower(u.scheme());
  if (!u.has_authority()) return std::unexpected(std::string("URL has no host"));
  switch (u.host_type()) {
    case boost::urls::host_type::name: {
      p.host = lower(u.host_name());
      for (const char c : p.host) {
        const auto b = static_cast<unsigned char>(c);
        // A host name holding a space, control byte, '%', '/' or '@' is refused, so the host
        // connected to and shown contains none of them.
        if (b <= 0x20 || b == 0x7f || c == '%' || c == '/' || c == '@') {
          return std::unexpected(std::string("invalid host name"));
        }
      }
      p.shown_host = p.host;
      break;
    }
    case boost::urls::host_type::ipv4:
      p.host = u.host_address();
      p.shown_host = p.host;
      p.host_is_ip = true;
      break;
    case boost::urls::host_type::ipv6:
      p.host = lower(u.host_address());
      p.shown_host = fmt::format("[{}]", p.host);
      p.host_is_ip = true;
      break;
    default:
      return std::unexpected(std::string("unsupported host address"));
  }
  if (p.host.empty()) return std::unexpected(std::string("empty host"));
  if (u.has_port() && !u.port().empty()) {
    p.explicit_port = true;
    // Read here: port_number() wraps ports that do not fit 16 bits.
    unsigned long n = 0;
    for (const char c : u.port()) {
      n = n * 10 + static_cast<unsigned long>(c - '0');
      // Stopping once past 65535 keeps n from overflowing on a long run of digits such as
      // 99999999999999999999, which ends invalid.
      if (n > 65535) break;
    }
    // Zero is refused; leading zeros pass, so :0080 reads as 80.
    if (n == 0 || n > 65535) {
      p.port_invalid = true;
    } else {
      p.port = static_cast<std::uint16_t>(n);
    }
  } else if (p.scheme == "http") {
    p.port = 80;
  } else if (p.scheme == "https") {
    p.port = 443;
  }
  return std::pair{u, std::move(p)};
}

std::string endpoint_text(const Parts& p) {
  if (!p.port) return fmt::format("{}://{}", p.scheme, p.shown_host);
  return fmt::format("{}://{}:{}", p.scheme, p.shown_host, *p.port);
}

}  // namespace

std::expected<Target, UrlError> parse_target(std::string_view url) {
  auto split_result = split(url);
  // Syntax, host and port faults carry an empty endpoint; only the scheme fault below names one.
  if (!split_result) return std::unexpected(UrlError{{}, std::move(split_result.error())});
  auto& [u, p] = *split_result;
  if (p.port_invalid) return std::unexpected(UrlError{{}, "invalid port number"});
  std::string endpoint = endpoint_text(p);
  if (p.scheme != "http" && p.scheme != "https") {
    return std::unexpected(UrlError{std::move(endpoint), "URL scheme is not allowed"});
  }
  Target t;
  t.tls = p.scheme == "https";
  t.host = std::move(p.host);
  t.host_is_ip = p.host_is_ip;
  // Only http and https reach this point, and split set a port for both unless it was invalid,
  // which was refused above.
  t.port = *p.port;
  const bool default_port = t.port == (t.tls ? 443 : 80);
  t.host_header = default_port ? p.shown_host : fmt::format("{}:{}", p.shown_host, t.port);
  const std::string_view path = u.encoded_path();
  const std::string_view query = u.encoded_query();
  t.path = fmt::format("{}{}{}{}", path.empty() ? "/" : "", path, u.has_query() ? "?" : "", query);
  t.endpoint = std::move(endpoint);
  return t;
}

std::string endpoint_of(std::string_view url) {
  auto split_result = split(url);
  if (!split_result || split_result->second.port_invalid) return {};
  return endpoint_text(split_result->second);
}

}  // namespace tolvik::http::detail
