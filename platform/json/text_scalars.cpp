// Scalars of JSON text: numbers, and strings with their escapes and UTF-8 checks.
#include "platform/json/text_cursor.hpp"

#include <charconv>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace tolvik::json {
namespace {

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, which hex4 turns into an
// invalid escape error.
int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes a code point as 1 to 4 UTF-8 bytes chosen by its range; for example 0xE9 gives 0xC3
// 0xA9. parse_string passes only non-surrogate values up to 0x10FFFF, since it rejects lone
// surrogates and combines pairs first.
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
  // Each lead byte fixes n, the count of continuation bytes, and the range lo..hi allowed for the
  // first of them. This rejects overlong forms (E0 needs A0 or more, F0 needs 90 or more),
  // surrogates (ED stops at 9F) and code points past U+10FFFF (F4 stops at 8F).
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
    // C0, C1, F5 to FF and stray continuation bytes 80 to BF cannot start a sequence.
    return 0;
  }
  // The sequence needs n + 1 bytes, so n or fewer remaining bytes mean it is cut short.
  if (static_cast<std::size_t>(end - p) <= n) return 0;
  if (b(1) < lo || b(1) > hi) return 0;
  for (std::size_t i = 2; i <= n; ++i) {
    if (b(i) < 0x80 || b(i) > 0xBF) return 0;
  }
  // For example E2 82 AC gives n = 2 with both continuation bytes in range, and a length of 3.
  return n + 1;
}

// The message used for a raw byte below 0x20 in both loops of parse_string.
constexpr std::string_view kControl =
    "control character (\\u0000-\\u001F) found while parsing a string";

}  // namespace

// Skips whole 8-byte blocks of printable ASCII other than '"' and '\\'; whatever
// else a block holds is left to the byte-wise loop.
void TextReader::skip_plain() noexcept {
  // kOnes times a byte repeats it in all 8 lanes; kHigh picks each lane's top bit, which the tests
  // below set in any lane that needs the byte-wise loop.
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  while (end_ - p_ >= 8) {
    std::uint64_t w;
    // memcpy loads the 8 bytes with no alignment needs.
    std::memcpy(&w, p_, 8);
    // XOR with the repeated character makes a lane zero exactly where the byte is a quote or a
    // backslash.
    const std::uint64_t quote = w ^ (kOnes * '"'), backslash = w ^ (kOnes * '\\');
    // Per lane, (w - 0x20) & ~w sets the top bit for bytes below 0x20, (x - 1) & ~x sets it for a
    // zero lane of quote or backslash, and w itself sets it for bytes of 0x80 or more. Borrows can
    // only add hits above a real hit, so a block of plain bytes never stops the loop.
    const std::uint64_t special = ((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) |
                                  ((backslash - kOnes) & ~backslash) | w;
    // Returning without advancing leaves p_ at the block's first byte, so the caller examines
    // every byte of that block itself.
    if (special & kHigh) return;
    p_ += 8;
  }
}

std::expected<Number, Error> TextReader::take_number() {
  // peek classifies the next value; only a number is read further, and anything else is reported
  // as a type error.
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  if (*k != Kind::Number) return std::unexpected(invalid_type("a number"));
  // start keeps the sign so that from_chars can reread the whole literal on the float path.
  const char* start = p_;
  const bool negative = *p_ == '-';
  if (negative) ++p_;
  // A lone '-' at the end of input.
  if (p_ == end_) return std::unexpected(eof("a value"));
  std::uint64_t u = 0;
  bool overflow = false, fraction = false;
  // JSON allows a leading zero only as the whole integer part, so "01" fails while "0", "0.5" and
  // "0e1" go on.
  if (*p_ == '0') {
    ++p_;
    if (p_ != end_ && is_digit(*p_)) return std::unexpected(error_at(p_, "invalid number"));
  } else if (is_digit(*p_)) {
    for (; p_ != end_ && is_digit(*p_); ++p_) {
      const auto d = static_cast<std::uint64_t>(*p_ - '0');
      // u * 10 + d fits exactly when u <= (max - d) / 10. For u = 1844674407370955161 this holds
      // with d = 5, giving 18446744073709551615, but fails with d = 6; from then on overflow stays
      // set and the remaining digits are only skipped.
      if (overflow || u > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
        overflow = true;
      } else {
        u = u * 10 + d;
      }
    }
  } else {
    // After an optional '-' the integer part must start with a digit, so "-x" fails here.
    return std::unexpected(error_at(p_, "invalid number"));
  }
  // A '.' or an exponent needs at least one digit, so "1." and "1e" fail: with eof at end of
  // input, otherwise as an invalid number.
  const auto digits = [&]() -> Result {
    if (p_ == end_) return std::unexpected(eof("a value"));
    if (!is_digit(*p_)) return std::unexpected(error_at(p_, "invalid number"));
    while (p_ != end_ && is_digit(*p_)) ++p_;
    return {};
  };
  // Any fraction or exponent sends the number to the float path, so "1.0" and "1e2" read as Float,
  // not as integers.
  if (p_ != end_ && *p_ == '.') {
    ++p_;
    if (auto r = digits(); !r) return std::unexpected(r.error());
    fraction = true;
  }
  // tiny records a '-' exponent sign, which decides the outcome when from_chars reports out of
  // range.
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
    // Every non-negative integer, and -0, is Unsigned.
    if (!negative || u == 0) {  // -0 is the integer 0
      n.type = Number::Type::Unsigned, n.u = u;
      return n;
    }
    // Magnitudes up to 2^63 fit in int64. 2^63 itself is stored as the minimum directly, because
    // negating it as int64 would overflow. -9223372036854775809 and any overflowing literal fall
    // through to Float.
    if (u <= kMinMagnitude) {
      n.type = Number::Type::Signed;
      n.i = u == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(u);
      return n;
    }
  }
  n.type = Number::Type::Float;
  // from_chars reparses the literal from start to p_, sign included, and must consume all of it.
  const auto [end, ec] = std::from_chars(start, p_, n.f);
  // On result_out_of_range from_chars stores no value, so one is chosen here: "1e400" is an error.
  // A negative exponent, as in "-1e-400", or an integer part of 0 gives a zero with the literal's
  // sign.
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

// Expects p_ on the opening quote; either target may be null. While no backslash appears, bytes
// are checked in place and out or view takes them straight from the input, so view then points
// into the input. The first backslash breaks to the decoding path, which builds the text in a
// buffer and points view at that buffer.
Result TextReader::parse_string(std::string* out, std::string_view* view) {
  ++p_;  // the opening quote
  const char* start = p_;
  for (;;) {
    // skip_plain passes whole blocks of plain ASCII; the checks below handle the single byte that
    // stopped it before the loop calls it again.
    skip_plain();
    if (p_ == end_) return std::unexpected(eof("a string"));
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      if (out) out->assign(start, p_);
      if (view) *view = std::string_view(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return {};
    }
    // p_ stays on the backslash; everything from start to here is already checked and is copied
    // unchanged into the buffer below.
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
  // Reads exactly four hex digits, most significant first: "00e9" gives 0xE9. End of input or a
  // non-hex character ends it with an error at that position.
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
      // view refers to buf; when buf is scratch_, the next string decoded into scratch_ overwrites
      // what it shows.
      if (view) *view = buf;
      return {};
    }
    if (c == '\\') {
      // at keeps the backslash position so escape errors point at the start of the escape.
      const char* at = p_;
      if (++p_ == end_) return std::unexpected(eof("a string"));
      const char e = *p_++;
      switch (e) {
        case '"':
          buf.push_back('"');
          break;
        case '\\':
          buf.push_back('\\');
          break;
        case '/':
          buf.push_back('/');
          break;
        case 'b':
          buf.push_back('\b');
          break;
        case 'f':
          buf.push_back('\f');
          break;
        case 'n':
          buf.push_back('\n');
          break;
        case 'r':
          buf.push_back('\r');
          break;
        case 't':
          buf.push_back('\t');
          break;
        case 'u': {
          std::uint32_t cp = 0;
          if (auto r = hex4(cp); !r) return r;
          // A trailing surrogate is valid only right after a leading one, and the branch below
          // consumes that case itself.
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
        // Any other character after a backslash, such as x or an apostrophe.
        default:
          return std::unexpected(error_at(at, "invalid escape"));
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

// The decoded text is charged to budget_ only after parsing, so on a budget error out already
// holds the whole string.
Result TextReader::take_string(std::string& out) {
  auto k = peek();
  if (!k) return std::unexpected(k.error());
  if (*k != Kind::String) return std::unexpected(invalid_type("a string"));
  if (auto r = parse_string(&out, nullptr); !r) return r;
  if (!budget_.charge_text(out)) return std::unexpected(error(budget_.exceeded()));
  return {};
}

}  // namespace tolvik::json
