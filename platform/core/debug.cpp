#include "platform/core/debug.hpp"

namespace tolvik::debug {

namespace {

// The length of the well-formed UTF-8 sequence that starts at text[i], or 0
// when the byte there starts none.
std::size_t utf8_sequence(std::string_view text, std::size_t i) noexcept {
  const auto at = [&](std::size_t k) -> unsigned {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  const auto in = [](unsigned b, unsigned lo, unsigned hi) { return b >= lo && b <= hi; };
  const unsigned b0 = at(0);
  if (b0 < 0x80) return 1;
  if (in(b0, 0xc2, 0xdf)) return in(at(1), 0x80, 0xbf) ? 2 : 0;
  if (in(b0, 0xe0, 0xef)) {
    const unsigned lo = b0 == 0xe0 ? 0xa0 : 0x80;  // no overlong forms
    const unsigned hi = b0 == 0xed ? 0x9f : 0xbf;  // no surrogates
    return in(at(1), lo, hi) && in(at(2), 0x80, 0xbf) ? 3 : 0;
  }
  if (in(b0, 0xf0, 0xf4)) {
    const unsigned lo = b0 == 0xf0 ? 0x90 : 0x80;
    const unsigned hi = b0 == 0xf4 ? 0x8f : 0xbf;  // nothing above U+10FFFF
    return in(at(1), lo, hi) && in(at(2), 0x80, 0xbf) && in(at(3), 0x80, 0xbf) ? 4 : 0;
  }
  return 0;
}

void append_code(std::string& out, unsigned code) {
  fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", code);
}

// The code point of the well-formed sequence of `n` bytes at text[i].
unsigned code_point(std::string_view text, std::size_t i, std::size_t n) noexcept {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]) & 0x3fu; };
  switch (n) {
    case 2: return (static_cast<unsigned char>(text[i]) & 0x1fu) << 6 | at(1);
    case 3: return (static_cast<unsigned char>(text[i]) & 0x0fu) << 12 | at(1) << 6 | at(2);
    default:
      return (static_cast<unsigned char>(text[i]) & 0x07u) << 18 | at(1) << 12 | at(2) << 6 |
             at(3);
  }
}

// Characters a terminal or a chat does not show as themselves: C1 controls, and
// the bidirectional controls, which make a line display in another order than
// its bytes.
bool hidden(unsigned code) noexcept {
  return (code >= 0x80 && code <= 0x9f) || code == 0x61c || code == 0x200e || code == 0x200f ||
         (code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069);
}

void escape_into(std::string& out, std::string_view text, bool quotes, Keep keep) {
  const bool keep_layout = keep == Keep::LineFeedsAndTabs;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      ++i;
      switch (c) {
        case '"': out += quotes ? "\\\"" : "\""; break;
        case '\\': out += quotes ? "\\\\" : "\\"; break;
        case '\n': out += keep_layout ? "\n" : "\\n"; break;
        case '\t': out += keep_layout ? "\t" : "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default:
          if (u < 0x20 || u == 0x7f) {
            append_code(out, u);
          } else {
            out += c;
          }
      }
      continue;
    }
    const std::size_t n = utf8_sequence(text, i);
    if (n == 0) {
      // A byte outside any well-formed sequence: shown as its Latin-1 character,
      // escaped, so that a lone 0x9b reads as the C1 CSI it would be taken for.
      append_code(out, u);
      ++i;
      continue;
    }
    if (const unsigned code = code_point(text, i, n); hidden(code)) {
      append_code(out, code);
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  escape_into(out, text, true, Keep::None);
  out += '"';
}

void append_escaped(std::string& out, std::string_view text, Keep keep) {
  escape_into(out, text, false, keep);
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  escape_into(out, text, false, Keep::None);
  return out;
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_quoted(out, text);
  return out;
}

Record& Record::raw(std::string_view field, std::string_view debug_text) {
  out_ += any_ ? ", " : " { ";
  out_ += field;
  out_ += ": ";
  out_ += debug_text;
  any_ = true;
  return *this;
}

std::string Record::finish() {
  if (any_) out_ += " }";
  return std::move(out_);
}

Tuple& Tuple::raw(std::string_view debug_text) {
  out_ += any_ ? ", " : "(";
  out_ += debug_text;
  any_ = true;
  return *this;
}

std::string Tuple::finish() {
  if (any_) out_ += ')';
  return std::move(out_);
}

}  // namespace tolvik::debug
