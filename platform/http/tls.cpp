/*
 * Builds the client TLS context and loads the system trust store into it, turning OpenSSL failures
 * and exceptions into error texts.
 */
#include "platform/http/tls.hpp"

#include <memory>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/ssl/context.hpp>

#include "platform/core/openssl_reason.hpp"

namespace tolvik::http::detail {

std::expected<std::shared_ptr<boost::asio::ssl::context>, std::string> make_tls_context() noexcept {
  try {
    // Emptying OpenSSL's error queue first leaves in it only what the following calls add.
    ERR_clear_error();
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> owned(SSL_CTX_new(TLS_client_method()),
                                                             &SSL_CTX_free);
    if (!owned) return std::unexpected(openssl_reason());
    auto context = std::make_shared<boost::asio::ssl::context>(owned.get());
    // The unique_ptr holds the SSL_CTX until the context is made, so it is freed if make_shared
    // throws.
    SSL_CTX* raw = owned.release();  // the context owns it now
    if (SSL_CTX_set_min_proto_version(raw, TLS1_2_VERSION) != 1) {
      return std::unexpected(openssl_reason());
    }
    // With no callback, a handshake whose peer certificate chain does not verify fails.
    SSL_CTX_set_verify(raw, SSL_VERIFY_PEER, nullptr);
    return context;
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<void, std::string> load_trust_store(boost::asio::ssl::context& context) noexcept {
  try {
    ERR_clear_error();
    if (SSL_CTX_set_default_verify_paths(context.native_handle()) != 1) {
      return std::unexpected(openssl_reason());
    }
    return {};
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace tolvik::http::detail
