// Parsing a whole JSON text into a boost::json::value with its memory bounded.
//
// A document of tiny values takes many times its text in memory (8 MiB of
// nested arrays, over 200 MiB), so a peer's answer could make the keeper's
// memory grow with it. While a text is parsed, the memory its document takes
// is counted, and a document that would pass kDocumentLimit fails the parse
// instead. Once parsed, the value is an ordinary one: what is later added to
// it is not counted.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <boost/json/parse_options.hpp>
#include <boost/json/value.hpp>

namespace tolvik::json {

// 64 MiB: a real answer's document is a few times its text, and the largest
// real answer is under 2 MB.
inline constexpr std::size_t kDocumentLimit = std::size_t{64} << 20;

// The value of `text` (one JSON value, whitespace around it allowed), or the
// parser's message: boost::json's own for malformed text, or "document larger
// than the limit of 67108864 bytes".
[[nodiscard]] std::expected<boost::json::value, std::string> parse_document(
    std::string_view text, const boost::json::parse_options& options = {},
    std::size_t limit = kDocumentLimit);

}  // namespace tolvik::json
