/*
 * Checks an endpoint URL and pairs an owned copy of it with a newly built HTTP client; failures
 * become TransportError texts naming only the reason, never the URL.
 */
#include "platform/evm/transport.hpp"

#include <fmt/format.h>

#include <boost/url/parse.hpp>

namespace tolvik::evm {

namespace {

std::unexpected<TransportError> invalid_url(std::string_view reason) {
  return std::unexpected(TransportError{fmt::format("invalid URL: {}", reason)});
}

}  // namespace

std::expected<HttpTransport, TransportError> HttpTransport::create(std::string_view url) noexcept {
  try {
    if (url.empty()) return invalid_url("empty");
    auto parsed = boost::urls::parse_absolute_uri(url);
    if (!parsed) {
      return invalid_url(boost::urls::parse_uri_reference(url) ? "relative URL without a base"
                                                               : "invalid URL syntax");
    }
    const auto scheme = parsed->scheme_id();
    // A host is demanded only for http and https; other schemes pass without one.
    const bool web = scheme == boost::urls::scheme::http || scheme == boost::urls::scheme::https;
    if (web && parsed->encoded_host().empty()) return invalid_url("empty host");
    // The parsed view refers to the caller's text, so an owned url is kept instead.
    boost::urls::url owned(*parsed);
    auto client = http::Client::build();
    if (!client) {
      return std::unexpected(TransportError{
          fmt::format("cannot create the HTTP client: {}", client.error().display())});
    }
    return HttpTransport(std::move(owned), std::move(*client));
  } catch (const std::exception& e) {  // allocation failure while parsing
    return std::unexpected(
        TransportError{fmt::format("cannot create the transport: {}", e.what())});
  }
}

}  // namespace tolvik::evm
