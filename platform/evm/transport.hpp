// The JSON-RPC transport of one EVM chain: its endpoint URL and the HTTP client
// that will carry its requests. Creating one sends nothing.
#pragma once

#include <boost/url/url.hpp>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "platform/http/client.hpp"

namespace tolvik::evm {

// Why a transport could not be made. The text never quotes the URL, whose
// path or query may hold an API key.
struct TransportError {
  std::string message;
};

class HttpTransport {
 public:
  // Parses `url` as an absolute URL (scheme, then the rest; http and https need
  // a host) and prepares an HTTP client with default settings.
  // Errors: "invalid URL: <reason>", or "cannot create the HTTP client: <reason>".
  [[nodiscard]] static std::expected<HttpTransport, TransportError> create(
      std::string_view url) noexcept;

  [[nodiscard]] const boost::urls::url& url() const noexcept { return url_; }
  [[nodiscard]] const http::Client& client() const noexcept { return client_; }

 private:
  HttpTransport(boost::urls::url url, http::Client client)
      : url_(std::move(url)), client_(std::move(client)) {}

  boost::urls::url url_;
  http::Client client_;
};

}  // namespace tolvik::evm
