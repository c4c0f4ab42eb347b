/*
 * Parses .env text into key and value entries and merges them into the process environment. A
 * Reader walks the text once with a forward-only position and a line counter: run skips blanks,
 * empty lines and comment lines, and hands each entry that read_entry builds to the sink before it
 * reads the next one. A value is put together piece by piece from unquoted text, single- and
 * double-quoted text and $ substitutions. find climbs toward the root looking for .env, and load
 * chains find, the file read and parse, setting variables without overwriting them.
 */
#include "platform/dotenv/dotenv.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tolvik::dotenv {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_alpha(c) || is_digit(c) || c == '_'; }

// Reads one file; `pos` only moves forward, `line` counts the line breaks passed.
class Reader {
 public:
  Reader(std::string_view text, const Lookup& lookup) : s_(text), lookup_(lookup) {}

  [[nodiscard]] std::expected<void, ParseError> run(const std::function<void(Entry)>& sink) {
    while (true) {
      skip_blanks();
      if (at_end()) return {};
      if (at_eol()) {
        take_eol();
        continue;
      }
      if (peek() == '#') {
        skip_to_eol();
        take_eol();
        continue;
      }
      // This is taken before read_entry, which may cross line breaks inside quotes, so the error
      // names the line where the entry began.
      const std::size_t start_line = line_;
      std::optional<Entry> entry = read_entry();
      if (!entry) return std::unexpected(ParseError{start_line});
      sink(std::move(*entry));
    }
  }

 private:
  [[nodiscard]] bool at_end() const { return pos_ >= s_.size(); }
  // Past the end this yields '\0' instead of reading out of range, so a real NUL byte is told
  // apart only by also checking at_end.
  [[nodiscard]] char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0';
  }
  [[nodiscard]] bool at_eol() const {
    // Only '\n' and '\r\n' end a line; a lone '\r' is ordinary text.
    return !at_end() && (peek() == '\n' || (peek() == '\r' && peek(1) == '\n'));
  }
  void take_eol() {
    if (at_end()) return;
    if (peek() == '\r') ++pos_;
    ++pos_;
    ++line_;
  }
  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }
  void skip_to_eol() {
    while (!at_end() && !at_eol()) ++pos_;
  }
  // Takes one character of quoted text, counting line breaks inside quotes.
  char take() {
    // Callers check at_end first. Inside quotes a '\r\n' counts as one line, on its '\n'.
    const char c = s_[pos_++];
    if (c == '\n') ++line_;
    return c;
  }

  std::optional<Entry> read_entry() {
    // 'export' counts only when a blank follows it, so keys such as exporter, or export itself,
    // still parse as keys.
    if (s_.substr(pos_).starts_with("export") && is_blank(peek(6))) {
      pos_ += 6;
      skip_blanks();
    }
    Entry e;
    if (!(is_alpha(peek()) || peek() == '_')) return std::nullopt;
    while (!at_end() && (is_name_char(peek()) || peek() == '.')) e.key += s_[pos_++];
    skip_blanks();
    if (peek() != '=' || at_end()) return std::nullopt;
    ++pos_;
    if (!read_value(e.value)) return std::nullopt;
    take_eol();
    return e;
  }

  // The value runs to the end of the line or to a '#' after a blank; blanks at either
  // end of it are dropped, blanks between its pieces kept.
  bool read_value(std::string& out) {
    // Leading blanks are dropped until the first piece is taken.
    bool started = false;
    while (true) {
      if (at_end() || at_eol()) return true;
      const char c = peek();
      // A run of blanks survives only between pieces: 'KEY = a b  # c' yields 'a b'.
      if (is_blank(c)) {
        const std::size_t from = pos_;
        skip_blanks();
        if (at_end() || at_eol()) return true;
        // '#' starts a comment only after a blank; in 'a#b' it is plain text.
        if (peek() == '#') {
          skip_to_eol();
          return true;
        }
        if (started) out.append(s_.substr(from, pos_ - from));
        continue;
      }
      started = true;
      if (c == '\0') return false;
      if (c == '\\') {
        ++pos_;
        // A backslash before a line end, the end of the text or a NUL makes the entry malformed.
        if (at_end() || at_eol() || peek() == '\0') return false;
        out += s_[pos_++];
      } else if (c == '\'') {
        ++pos_;
        if (!read_single_quoted(out)) return false;
      } else if (c == '"') {
        ++pos_;
        if (!read_double_quoted(out)) return false;
      } else if (c == '$') {
        ++pos_;
        if (!substitute(out)) return false;
      } else {
        out += s_[pos_++];
      }
    }
  }

  bool read_single_quoted(std::string& out) {
    while (!at_end()) {
      const char c = take();
      if (c == '\'') return true;
      if (c == '\0') return false;
      out += c;
    }
    // Reaching the end without a closing quote makes the entry malformed.
    return false;
  }

  bool read_double_quoted(std::string& out) {
    while (!at_end()) {
      const char c = take();
      if (c == '"') return true;
      if (c == '\0') return false;
      if (c == '$') {
        if (!substitute(out)) return false;
      } else if (c == '\\') {
        if (at_end()) return false;
        const char e = take();
        switch (e) {
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case '\\':
          case '"':
          case '\'':
          case '$':
            out += e;
            break;
          case '\0':
            return false;
          default:
            // An unknown escape keeps its backslash: \q yields both characters.
            out += '\\';
            out += e;
        }
      } else {
        out += c;
      }
    }
    return false;
  }

  // After a '$': `{NAME}` or `NAME` is replaced by the variable's value; a '$' before
  // anything else stays as it is.
  bool substitute(std::string& out) {
    std::string name;
    if (peek() == '{' && !at_end()) {
      ++pos_;
      while (!at_end() && is_name_char(peek())) name += s_[pos_++];
      // An empty or unclosed braced name fails the entry: ${A-B} stops at '-'.
      if (name.empty() || at_end() || peek() != '}') return false;
      ++pos_;
    } else {
      while (!at_end() && is_name_char(peek())) name += s_[pos_++];
      // A '$' that is not followed by a name character, as in '$/', stays literal.
      if (name.empty()) {
        out += '$';
        return true;
      }
    }
    if (auto v = lookup_(name)) out += *v;
    return true;
  }

  std::string_view s_;
  const Lookup& lookup_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

std::expected<void, ParseError> parse(std::string_view text, const Lookup& lookup,
                                      const std::function<void(Entry)>& sink) {
  return Reader(text, lookup).run(sink);
}

std::optional<std::filesystem::path> find(const std::filesystem::path& start) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(start, ec);
  if (ec) return std::nullopt;
  while (true) {
    auto candidate = dir / ".env";
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    // The root's parent is the root itself, so this test is what ends the climb.
    if (!dir.has_relative_path()) return std::nullopt;  // the root
    dir = dir.parent_path();
  }
}

std::optional<std::filesystem::path> load() noexcept {
  try {
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (ec) return std::nullopt;
    auto path = find(cwd);
    if (!path) return std::nullopt;
    // Binary mode hands CRLF line ends to the parser unchanged.
    std::ifstream in(*path, std::ios::binary);
    // When the file cannot be opened or read, its path is still returned and nothing is set.
    if (!in) return path;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return path;
    const Lookup from_environment = [](std::string_view name) -> std::optional<std::string> {
      // getenv sees what the sink set for earlier entries, so later lines can refer to them.
      const char* v = std::getenv(std::string(name).c_str());
      return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // The outcome is ignored on purpose: a malformed line just ends the loading.
    (void)parse(text, from_environment,
                [](Entry e) { ::setenv(e.key.c_str(), e.value.c_str(), /*overwrite=*/0); });
    return path;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tolvik::dotenv
