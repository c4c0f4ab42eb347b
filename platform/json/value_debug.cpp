/*
 * Renders boost::json values as bounded text for debug output. append_value walks a value
 * recursively and writes each node with its kind tag into a debug::BoundedText. serialize_bounded
 * streams the serializer's output through a fixed buffer into the same kind of text, replacing
 * each U+2026 character. debug_float lays out doubles, both inside append_value and for callers
 * that need the number alone.
 */
#include "platform/json/value_debug.hpp"

#include <fmt/format.h>

#include <array>
#include <boost/json/serializer.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/core/debug.hpp"

namespace tolvik::json {

namespace {

void append_value(debug::BoundedText& out, const boost::json::value& v) {
  // 32 bytes hold the longest integer form, "Number(-9223372036854775808)" at 28 characters.
  std::array<char, 32> buf;
  const auto number = [&](auto n) {
    return std::string_view(buf.data(), fmt::format_to(buf.data(), "Number({})", n));
  };
  switch (v.kind()) {
    case boost::json::kind::null:
      out.raw("Null");
      return;
    case boost::json::kind::bool_:
      out.raw(v.get_bool() ? "Bool(true)" : "Bool(false)");
      return;
    case boost::json::kind::int64:
      out.raw(number(v.get_int64()));
      return;
    case boost::json::kind::uint64:
      out.raw(number(v.get_uint64()));
      return;
    case boost::json::kind::double_:
      // Doubles go through debug_float so they always show a point or an exponent.
      out.raw("Number(").raw(debug_float(v.get_double())).raw(")");
      return;
    case boost::json::kind::string:
      out.raw("String(").quoted(v.get_string()).raw(")");
      return;
    case boost::json::kind::array: {
      out.raw("Array [");
      bool first = true;
      for (const auto& e : v.get_array()) {
        if (!first) out.raw(", ");
        first = false;
        append_value(out, e);
      }
      out.raw("]");
      return;
    }
    case boost::json::kind::object: {
      out.raw("Object {");
      bool first = true;
      for (const auto& m : v.get_object()) {
        if (!first) out.raw(", ");
        first = false;
        out.quoted(m.key()).raw(": ");
        append_value(out, m.value());
      }
      out.raw("}");
      return;
    }
  }
}

}  // namespace

std::string debug_value(const boost::json::value& value) {
  debug::BoundedText out;
  append_value(out, value);
  return out.finish();
}

std::string serialize_bounded(const boost::json::value& value) {
  // Each "…" is written as its JSON escape, which stands for the same character:
  // a peer's JSON then cannot hold what reads as the mark of a cut.
  constexpr std::string_view kEllipsis = "\xe2\x80\xa6";
  boost::json::serializer writer;
  writer.reset(&value);
  debug::BoundedText out;
  std::array<char, 4096> buf;
  std::size_t held = 0;  // the start of a "…" that a read split, moved to the front
  while (!writer.done()) {
    // The read fills the space after the held bytes, and size counts both.
    const std::size_t size = held + writer.read(buf.data() + held, buf.size() - held).size();
    std::string_view text(buf.data(), size);
    // If the chunk ends with the first one or two bytes of the three-byte UTF-8 form of the
    // ellipsis, they are held back: a chunk ending in E2 80 gives held 2, and those bytes are
    // searched again together with the next read.
    held = text.ends_with(kEllipsis.substr(0, 2)) ? 2 : text.ends_with(kEllipsis[0]) ? 1 : 0;
    text.remove_suffix(held);
    for (auto at = text.find(kEllipsis); at != text.npos; at = text.find(kEllipsis)) {
      out.raw(text.substr(0, at)).raw("\\u2026");
      text.remove_prefix(at + kEllipsis.size());
    }
    out.raw(text);
    // memmove, since source and target can overlap when the chunk is shorter than four bytes; the
    // held bytes go to the front for the next read.
    std::memmove(buf.data(), buf.data() + size - held, held);
  }
  // Bytes still held when the serializer is done never completed an ellipsis and are written as
  // they are.
  out.raw(std::string_view(buf.data(), held));
  return out.finish();
}

std::string debug_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Shortest round-trip digits d.ddd and exponent e, then laid out in plain
  // notation for moderate exponents and in exponent notation otherwise.
  char buf[64];
  // Scientific format with no precision gives the shortest digits that read back to the same
  // double, as in 1.5e+00.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto epos = sci.find('e');
  std::string digits;
  for (const char c : sci.substr(0, epos)) {
    if (c != '.') digits += c;
  }
  // atoi accepts the exponent's sign and leading zeros, as in "+02" or "-07".
  const int exp = std::atoi(std::string(sci.substr(epos + 1)).c_str());
  const int len = static_cast<int>(digits.size());
  const int kk = exp + 1;  // position of the decimal point after the first digit run
  // Worked cases: 100.0 has digits 1 and kk 3, padded to "100.0"; 1.5 has digits 15 and kk 1,
  // giving "1.5"; 0.001 has kk -2 and gives "0.001"; 1.5e-7 has kk -6 and falls to "1.5e-7"; 1e300
  // has kk 301 and gives "1e300"; -0.0 keeps its sign as "-0.0".
  if (len <= kk && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - len), '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (-5 < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits.front();
    if (len > 1) {
      out += '.';
      out += digits.substr(1);
    }
    fmt::format_to(std::back_inserter(out), "e{}", kk - 1);
  }
  return out;
}

}  // namespace tolvik::json
