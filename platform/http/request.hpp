// Writing the head of a request. Internal to the HTTP client.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "platform/http/client.hpp"
#include "platform/http/url.hpp"

namespace tolvik::http::detail {

// The request line and header block of a POST, ending in the blank line.
// Default headers come first, except those the request sets itself; the
// content type is application/json unless a header sets one; the framing
// headers (content-length, transfer-encoding) are always the client's own.
// Returns a fixed text naming the fault when a header name is not a token or a
// value holds a line break or other control character; never quotes the value.
[[nodiscard]] std::expected<std::string, std::string> request_head(const Target& target,
                                                                   std::span<const Header> defaults,
                                                                   std::span<const Header> headers,
                                                                   std::size_t body_size);

}  // namespace tolvik::http::detail
