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
    const std::size_t step = n == 0 ? 1 : n;
    if (n == 2 && u == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      append_code(out, static_cast<unsigned char>(text[i + 1]));
    } else if (n == 0 && u <= 0x9f) {
      append_code(out, u);
    } else {
      out.append(text.substr(i, step));
    }
    i += step;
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
