// The TLS client context of a Client. Internal to the HTTP client.
#pragma once

#include <expected>
#include <memory>
#include <string>

namespace boost::asio::ssl {
class context;
}

namespace tolvik::http::detail {

// A TLS client context: TLS 1.2 or later, peers verified. Returns a text naming
// OpenSSL's reason when it cannot be made; never throws.
[[nodiscard]] std::expected<std::shared_ptr<boost::asio::ssl::context>, std::string>
make_tls_context() noexcept;

// Loads the system trust store into `context` (SSL_CERT_FILE and SSL_CERT_DIR
// are honoured). Slow (tens of milliseconds), so done at the first HTTPS
// connection, once. Returns OpenSSL's reason on failure; never throws.
[[nodiscard]] std::expected<void, std::string> load_trust_store(
    boost::asio::ssl::context& context) noexcept;

}  // namespace tolvik::http::detail
