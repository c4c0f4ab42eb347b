#include "platform/json/text_cursor.hpp"

#include <charconv>
#include <cstring>
#include <limits>

#include <boost/json/parse.hpp>
#include <fmt/format.h>

namespace tolvik::json {
namespace {

constexpr bool is_ws(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Length of the well-formed UTF-8 sequence at `p` (lead byte >= 0x80), or 0.
std::size_t utf8_length(const char* p, const char* end) noexcept {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  const unsigned char c0 = b(0);
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    n = 1;
  } else if (c0 == 0xE0) {
    n = 2, lo = 0xA0;
  } else if ((c0 >= 0xE1 && c0 <= 0xEC) || c0 == 0xEE || c0 == 0xEF) {
    n = 2;
  } else if (c0 == 0xED) {
    n = 2, hi = 0x9F;  // no surrogates
  } else if (c0 == 0xF0) {
    n = 3, lo = 0x90;
  } else if (c0 >= 0xF1 && c0 <= 0xF3) {
    n = 3;
  } else if (c0 == 0xF4) {
    n = 3, hi = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) <= n) return 0;
  if (b(1) < lo || b(1) > hi) return 0;
  for (std::size_t i = 2; i <= n; ++i) {
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  }
  return n + 1;
}

constexpr std::string_view kControl = "control character (\\u0000-\\u001F) found while parsing a string";

}  // namespace

Error TextReader::error_at(const char* at, std::string message) const {
  std::size_t line = 1;
  const char* line_start = begin_;
  for (const char* q = begin_; q < at; ++q) {
    if (*q == '\n') ++line, line_start = q + 1;
  }
  return Error(std::move(message), line, static_cast<std::size_t>(at - line_start) + 1);
}

Error TextReader::eof(std::string_view what) const {
  return error_at(end_, fmt::format("EOF while parsing {}", what));
}

// Skips whole 8-byte blocks of printable ASCII other than '"' and '\\'; whatever
// else a block holds is left to the byte-wise loop.
void TextReader::skip_plain() noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  while (end_ - p_ >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p_, 8);
    const std::uint64_t quote = w ^ (kOnes * '"'), backslash = w ^ (kOnes * '\\');
    const std::uint64_t special = ((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) |
                                  ((backslash - kOnes) & ~backslash) | w;
    if (special & kHigh) return;
    p_ += 8;
  }
}

void TextReader::skip_ws() noexcept {
  while (p_ != end_ && is_ws(*p_)) ++p_;
}

Result TextReader::finish() {
  skip_ws();
  if (p_ != end_) return std::unexpected(error_at(p_, "trailing characters"));
  return {};
}

std::expected<Kind, Error> TextReader::peek() {
  skip_ws();
  mark_ = p_;
  if (p_ == end_) return std::unexpected(eof("a value"));
  switch (*p_) {
    case 'n': return Kind::Null;
    case 't':
    case 'f': return Kind::Bool;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default:
      if (*p_ == '-' || is_digit(*p_)) return Kind::Number;
      return std::unexpected(error_at(p_, "expected value"));
  }
}

Result TextReader::parse_literal(std::string_view word) {
  const auto left = static_cast<std::size_t>(end_ - p_);
  const std::size_t n = left < word.size() ? left : word.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (p_[i] != word[i]) return std::unexpected(error_at(p_ + i, "expected ident"));
  }
  if (n < word.size()) return std::unexpected(eof("a value"));
  p_ += word.size();
  return {};
}

Result TextReader::take_null() {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  if (*k != Kind::Null) return std::unexpected(invalid_type("null"));
  return parse_literal("null");
}

std::expected<bool, Error> TextReader::take_bool() {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  if (*k != Kind::Bool) return std::unexpected(invalid_type("a boolean"));
  const bool v = *p_ == 't';
  if (auto r = parse_literal(v ? "true" : "false"); !r) return std::unexpected(r.error());
  return v;
}

std::expected<Number, Error> TextReader::take_number() {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  if (*k != Kind::Number) return std::unexpected(invalid_type("a number"));
  const char* start = p_;
  const bool negative = *p_ == '-';
  if (negative) ++p_;
  if (p_ == end_) return std::unexpected(eof("a value"));
  std::uint64_t u = 0;
  bool overflow = false, fraction = false;
  if (*p_ == '0') {
    ++p_;
    if (p_ != end_ && is_digit(*p_)) return std::unexpected(error_at(p_, "invalid number"));
  } else if (is_digit(*p_)) {
    for (; p_ != end_ && is_digit(*p_); ++p_) {
      const auto d = static_cast<std::uint64_t>(*p_ - '0');
      if (overflow || u > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
        overflow = true;
      } else {
        u = u * 10 + d;
      }
    }
  } else {
    return std::unexpected(error_at(p_, "invalid number"));
  }
  const auto digits = [&]() -> Result {
    if (p_ == end_) return std::unexpected(eof("a value"));
    if (!is_digit(*p_)) return std::unexpected(error_at(p_, "invalid number"));
    while (p_ != end_ && is_digit(*p_)) ++p_;
    return {};
  };
  if (p_ != end_ && *p_ == '.') {
    ++p_;
    if (auto r = digits(); !r) return std::unexpected(r.error());
    fraction = true;
  }
  bool tiny = false;
  if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (p_ != end_ && (*p_ == '+' || *p_ == '-')) tiny = *p_++ == '-';
    if (auto r = digits(); !r) return std::unexpected(r.error());
    fraction = true;
  }
  Number n;
  if (!fraction && !overflow) {
    constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
    if (!negative || u == 0) {  // -0 is the integer 0
      n.type = Number::Type::Unsigned, n.u = u;
      return n;
    }
    if (u <= kMinMagnitude) {
      n.type = Number::Type::Signed;
      n.i = u == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(u);
      return n;
    }
  }
  n.type = Number::Type::Float;
  const auto [end, ec] = std::from_chars(start, p_, n.f);
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold reads as zero; too large is an error, as in JSON parsers generally.
    if (!tiny && (start[negative ? 1 : 0] != '0')) {
      return std::unexpected(error_at(start, "number out of range"));
    }
    n.f = negative ? -0.0 : 0.0;
  } else if (ec != std::errc{} || end != p_) {
    return std::unexpected(error_at(start, "invalid number"));
  }
  return n;
}

Result TextReader::parse_string(std::string* out, std::string_view* view) {
  ++p_;  // the opening quote
  const char* start = p_;
  for (;;) {
    skip_plain();
    if (p_ == end_) return std::unexpected(eof("a string"));
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      if (out) out->assign(start, p_);
      if (view) *view = std::string_view(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return {};
    }
    if (c == '\\') break;
    if (c < 0x20) return std::unexpected(error_at(p_, std::string(kControl)));
    if (c < 0x80) {
      ++p_;
    } else if (const auto n = utf8_length(p_, end_)) {
      p_ += n;
    } else {
      return std::unexpected(error_at(p_, "invalid unicode code point"));
    }
  }
  // Escapes: unescape into the target (or the scratch buffer for keys).
  std::string& buf = out ? *out : scratch_;
  buf.assign(start, p_);
  const auto hex4 = [&](std::uint32_t& cp) -> Result {
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_) return std::unexpected(eof("a string"));
      const int h = hex_value(*p_);
      if (h < 0) return std::unexpected(error_at(p_, "invalid escape"));
      cp = cp << 4 | static_cast<std::uint32_t>(h);
      ++p_;
    }
    return {};
  };
  for (;;) {
    if (p_ == end_) return std::unexpected(eof("a string"));
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      if (view) *view = buf;
      return {};
    }
    if (c == '\\') {
      const char* at = p_;
      if (++p_ == end_) return std::unexpected(eof("a string"));
      const char e = *p_++;
      switch (e) {
        case '"': buf.push_back('"'); break;
        case '\\': buf.push_back('\\'); break;
        case '/': buf.push_back('/'); break;
        case 'b': buf.push_back('\b'); break;
        case 'f': buf.push_back('\f'); break;
        case 'n': buf.push_back('\n'); break;
        case 'r': buf.push_back('\r'); break;
        case 't': buf.push_back('\t'); break;
        case 'u': {
          std::uint32_t cp = 0;
          if (auto r = hex4(cp); !r) return r;
          if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::unexpected(error_at(at, "lone trailing surrogate in hex escape"));
          }
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
              return std::unexpected(error_at(at, "lone leading surrogate in hex escape"));
            }
            p_ += 2;
            std::uint32_t low = 0;
            if (auto r = hex4(low); !r) return r;
            if (low < 0xDC00 || low > 0xDFFF) {
              return std::unexpected(error_at(at, "lone leading surrogate in hex escape"));
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(buf, cp);
          break;
        }
        default: return std::unexpected(error_at(at, "invalid escape"));
      }
    } else if (c < 0x20) {
      return std::unexpected(error_at(p_, std::string(kControl)));
    } else if (c < 0x80) {
      buf.push_back(static_cast<char>(c));
      ++p_;
    } else if (const auto n = utf8_length(p_, end_)) {
      buf.append(p_, n);
      p_ += n;
    } else {
      return std::unexpected(error_at(p_, "invalid unicode code point"));
    }
  }
}

Result TextReader::take_string(std::string& out) {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  if (*k != Kind::String) return std::unexpected(invalid_type("a string"));
  return parse_string(&out, nullptr);
}

Result TextReader::enter() {
  if (depth_ >= kMaxDepth) return std::unexpected(error_at(p_, "recursion limit exceeded"));
  ++depth_;
  ++p_;
  return {};
}

std::expected<bool, Error> TextReader::next_key(bool first, std::string_view& key) {
  skip_ws();
  if (p_ == end_) return std::unexpected(eof("an object"));
  if (*p_ == '}') {
    mark_ = p_++;
    --depth_;
    return false;
  }
  if (!first) {
    if (*p_ != ',') return std::unexpected(error_at(p_, "expected `,` or `}`"));
    ++p_;
    skip_ws();
    if (p_ == end_) return std::unexpected(eof("an object"));
    if (*p_ == '}') return std::unexpected(error_at(p_, "trailing comma"));
  }
  if (*p_ != '"') return std::unexpected(error_at(p_, "key must be a string"));
  const char* at = p_;
  if (auto r = parse_string(nullptr, &key); !r) return std::unexpected(r.error());
  skip_ws();
  if (p_ == end_) return std::unexpected(eof("an object"));
  if (*p_ != ':') return std::unexpected(error_at(p_, "expected `:`"));
  ++p_;
  mark_ = at;
  return true;
}

std::expected<bool, Error> TextReader::next_element(bool first) {
  skip_ws();
  if (p_ == end_) return std::unexpected(eof("a list"));
  if (*p_ == ']') {
    mark_ = p_++;
    --depth_;
    return false;
  }
  if (!first) {
    if (*p_ != ',') return std::unexpected(error_at(p_, "expected `,` or `]`"));
    ++p_;
    skip_ws();
    if (p_ == end_) return std::unexpected(eof("a list"));
    if (*p_ == ']') return std::unexpected(error_at(p_, "trailing comma"));
  }
  mark_ = p_;
  return true;
}

Error TextReader::extra_element() { return error_at(p_, "trailing characters"); }

Result TextReader::skip_value() {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  switch (*k) {
    case Kind::Null: return parse_literal("null");
    case Kind::Bool: return parse_literal(*p_ == 't' ? "true" : "false");
    case Kind::Number: {
      auto n = take_number();
      if (!n) return std::unexpected(n.error());
      return {};
    }
    case Kind::String: {
      std::string_view ignored;
      return parse_string(nullptr, &ignored);
    }
    case Kind::Array: {
      if (auto r = enter(); !r) return r;
      for (bool first = true;; first = false) {
        auto more = next_element(first);
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        if (auto r = skip_value(); !r) return r;
      }
    }
    case Kind::Object: {
      if (auto r = enter(); !r) return r;
      std::string_view key;
      for (bool first = true;; first = false) {
        auto more = next_key(first, key);
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
        if (auto r = skip_value(); !r) return r;
      }
    }
  }
  return {};
}

Result TextReader::skip() { return skip_value(); }

Result TextReader::take_raw(boost::json::value& out) {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  const char* start = p_;
  if (auto r = skip_value(); !r) return r;
  // The text is known to be well formed here; the parser builds the value.
  boost::json::parse_options options;
  options.max_depth = kMaxDepth;
  boost::system::error_code ec;
  out = boost::json::parse(std::string_view(start, static_cast<std::size_t>(p_ - start)), ec, {},
                           options);
  if (ec) return std::unexpected(error_at(start, ec.message()));
  return {};
}

Error TextReader::invalid_type(std::string_view expected) {
  auto k = peek();
  if (!k) return k.error();
  const char* at = p_;
  std::string found;
  switch (*k) {
    case Kind::Null:
      if (auto r = parse_literal("null"); !r) return r.error();
      found = unexpected::null();
      break;
    case Kind::Bool: {
      const bool v = *p_ == 't';
      if (auto r = parse_literal(v ? "true" : "false"); !r) return r.error();
      found = unexpected::boolean(v);
      break;
    }
    case Kind::Number: {
      auto n = take_number();
      if (!n) return n.error();
      found = n->describe();
      break;
    }
    case Kind::String: {
      std::string s;
      if (auto r = parse_string(&s, nullptr); !r) return r.error();
      found = unexpected::string(s);
      break;
    }
    case Kind::Array: found = unexpected::sequence(); break;
    case Kind::Object: found = unexpected::map(); break;
  }
  return error_at(at, Error::invalid_type(found, expected));
}

}  // namespace tolvik::json
