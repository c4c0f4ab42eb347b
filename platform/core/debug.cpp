#include "platform/core/debug.hpp"

#include <array>
#include <charconv>
#include <iterator>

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

// "\u{hex}" of `code`, written into `buf`.
std::string_view code_form(std::array<char, 12>& buf, unsigned code) noexcept {
  buf[0] = '\\';
  buf[1] = 'u';
  buf[2] = '{';
  char* end = std::to_chars(buf.data() + 3, buf.data() + buf.size() - 1, code, 16).ptr;
  *end++ = '}';
  return {buf.data(), static_cast<std::size_t>(end - buf.data())};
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

// Characters a terminal or a chat does not show as themselves: C1 controls, the
// line and paragraph separators, at which some viewers break a line, and the
// bidirectional controls, which make a line display in another order than its
// bytes.
bool hidden(unsigned code) noexcept {
  return (code >= 0x80 && code <= 0x9f) || code == 0x61c || code == 0x200e || code == 0x200f ||
         code == 0x2028 || code == 0x2029 || (code >= 0x202a && code <= 0x202e) ||
         (code >= 0x2066 && code <= 0x2069);
}

// Going back from a cut point to a character boundary outside an escape takes at
// most this many bytes: three of a UTF-8 sequence, nine of an escape, and one
// backslash.
constexpr std::size_t kCutBackOff = 13;

// The longest prefix of `text` of at most `max` bytes that ends between two
// characters and outside an escape (\n, \\, \u{85}).
std::size_t cut_point(std::string_view text, std::size_t max) noexcept {
  if (max >= text.size()) return text.size();
  std::size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  // An escape is at most ten bytes long (\u{10ffff}): one that starts within the
  // last ten and is not finished before the cut goes whole.
  const std::size_t from = cut > 9 ? cut - 9 : 0;
  if (const auto slash = text.substr(from, cut - from).rfind('\\'); slash != text.npos) {
    const std::size_t at = from + slash;
    const bool finished =
        text[at + 1] == 'u' ? text.substr(at, cut - at).contains('}') : at + 2 <= cut;
    if (!finished) cut = at;
  }
  // An odd run of backslashes before the cut ends in one that begins an escape.
  std::size_t run = 0;
  while (run < cut && text[cut - 1 - run] == '\\') ++run;
  return cut - run % 2;
}

constexpr std::string_view kCutHead = "… (";
constexpr std::string_view kCutTail = " bytes cut)";
// The longest mark: twenty digits hold any count.
constexpr std::size_t kCutRoom = kCutHead.size() + 20 + kCutTail.size();

// Calls `found(offset, stand_for, length)` for every mark of a cut in `text`.
template <class Found>
void for_each_mark(std::string_view text, Found found) {
  for (auto at = text.find(kCutHead); at != text.npos; at = text.find(kCutHead, at + 1)) {
    const std::size_t digits = at + kCutHead.size();
    std::size_t end = digits;
    std::size_t count = 0;
    for (; end < text.size() && end - digits < 20 && text[end] >= '0' && text[end] <= '9'; ++end) {
      count = count * 10 + static_cast<std::size_t>(text[end] - '0');
    }
    if (end > digits && text.substr(end).starts_with(kCutTail)) {
      found(at, count, end + kCutTail.size() - at);
    }
  }
}

}  // namespace

BoundedText::BoundedText(std::string head, std::size_t max)
    : out_(std::move(head)), start_(out_.size()), limit_(start_ + max) {
  const std::size_t keep = max > kCutRoom ? max - kCutRoom : 0;
  window_ = start_ + (keep > kCutBackOff ? keep - kCutBackOff : 0);
}

BoundedText& BoundedText::raw(std::string_view piece) {
  const std::size_t at = out_.size() + over_;  // where the piece starts
  if (at + piece.size() > window_) note_marks(piece, at);
  if (over_ == 0) {
    const std::size_t room = limit_ - out_.size();
    if (piece.size() <= room) {
      out_ += piece;
      return *this;
    }
    // Kept up to the limit: the cut in `finish` needs the characters after it.
    out_ += piece.substr(0, room);
    piece.remove_prefix(room);
  }
  over_ += piece.size();
  return *this;
}

// A mark of an earlier cut that `finish` may cut away stands for more than its
// own bytes: those past the limit are counted at once, those just before it
// once the cut point is known.
void BoundedText::note_marks(std::string_view piece, std::size_t at) {
  for_each_mark(piece, [&](std::size_t offset, std::size_t stand_for, std::size_t length) {
    const Mark mark{at + offset, stand_for, length};
    if (mark.at >= limit_) {
      marks_past_limit_.stand_for += stand_for;
      marks_past_limit_.length += length;
    } else if (mark.at >= window_ && near_count_ < near_.size()) {
      near_[near_count_++] = mark;
    }
  });
}

void BoundedText::escape(std::string_view text, bool quotes, Keep keep) {
  // The service's own text keeps its line feeds, and its "…" may begin the mark
  // of an earlier cut; a peer's "…" is escaped so that it can never pass for one.
  const bool own_text = keep == Keep::LineFeeds;
  std::array<char, 12> buf;
  std::size_t plain = 0;  // where the run of characters passed unchanged starts
  for (std::size_t i = 0; i < text.size();) {
    const auto u = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    std::string_view form;  // the character's escape; empty when it passes unchanged
    if (u < 0x80) {
      switch (u) {
        case '"': form = quotes ? "\\\"" : ""; break;
        case '\\': form = quotes ? "\\\\" : ""; break;
        case '\n': form = own_text ? "" : "\\n"; break;
        case '\t': form = "\\t"; break;
        case '\r': form = "\\r"; break;
        case '\0': form = "\\0"; break;
        default:
          if (u < 0x20 || u == 0x7f) form = code_form(buf, u);
      }
    } else if (n = utf8_sequence(text, i); n == 0) {
      // A byte outside any well-formed sequence: shown as its Latin-1 character,
      // escaped, so that a lone 0x9b reads as the C1 CSI it would be taken for.
      n = 1;
      form = code_form(buf, u);
    } else if (const unsigned code = code_point(text, i, n);
               hidden(code) || (code == 0x2026 && !own_text)) {
      form = code_form(buf, code);
    }
    if (!form.empty()) {
      raw(text.substr(plain, i - plain));
      raw(form);
      plain = i + n;
    }
    i += n;
  }
  raw(text.substr(plain));
}

BoundedText& BoundedText::escaped(std::string_view text, Keep keep) {
  escape(text, false, keep);
  return *this;
}

BoundedText& BoundedText::quoted(std::string_view text) {
  raw("\"");
  escape(text, true, Keep::None);
  return raw("\"");
}

std::string BoundedText::finish() {
  if (over_ == 0) return std::move(out_);
  const std::size_t keep = limit_ - start_ > kCutRoom ? limit_ - start_ - kCutRoom : 0;
  const std::size_t kept = start_ + cut_point(std::string_view(out_).substr(start_), keep);
  std::size_t cut = out_.size() - kept + over_ + marks_past_limit_.stand_for;
  cut -= marks_past_limit_.length;
  for (std::size_t i = 0; i < near_count_; ++i) {
    if (near_[i].at >= kept) cut += near_[i].stand_for - near_[i].length;
  }
  out_.resize(kept);
  fmt::format_to(std::back_inserter(out_), "{}{}{}", kCutHead, cut, kCutTail);
  return std::move(out_);
}

void append_quoted(std::string& out, std::string_view text) {
  out = BoundedText(std::move(out)).quoted(text).finish();
}

void append_escaped(std::string& out, std::string_view text, Keep keep) {
  out = BoundedText(std::move(out)).escaped(text, keep).finish();
}

std::string escaped(std::string_view text) { return BoundedText().escaped(text).finish(); }

std::string quoted(std::string_view text) { return BoundedText().quoted(text).finish(); }

Record& Record::raw(std::string_view field, std::string_view debug_text) {
  out_.raw(any_ ? ", " : " { ").raw(field).raw(": ").raw(debug_text);
  any_ = true;
  return *this;
}

std::string Record::finish() {
  if (any_) out_.raw(" }");
  return out_.finish();
}

Tuple& Tuple::raw(std::string_view debug_text) {
  out_.raw(any_ ? ", " : "(").raw(debug_text);
  any_ = true;
  return *this;
}

std::string Tuple::finish() {
  if (any_) out_.raw(")");
  return out_.finish();
}

}  // namespace tolvik::debug
