#include "platform/core/debug.hpp"

namespace tolvik::debug {

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default: {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
          fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", u);
        } else {
          out += c;
        }
      }
    }
  }
  out += '"';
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
