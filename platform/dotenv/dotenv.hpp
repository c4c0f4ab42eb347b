// The `.env` file: KEY=VALUE lines merged into the process environment at
// start-up without overriding variables that are already set.
//
// Syntax, one entry per line:
//   # a comment line, and blank lines, are skipped
//   export KEY=value          "export " is optional
//   KEY = value   # comment   unquoted: surrounding blanks dropped, '#' after a blank starts a
//   comment,
//                             backslash takes the next character literally
//   KEY='literal $text'       single quotes: taken as written
//   KEY="a\n${OTHER}b"        double quotes: \n \r \t \\ \" \' \$ escapes; may span lines
//   KEY=$OTHER or ${OTHER}    substitution outside single quotes; an unset variable gives ""
// Keys are [A-Za-z_][A-Za-z0-9_.]*. Quoted and unquoted pieces may follow each other ("a"'b'c).
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolvik::dotenv {

struct Entry {
  std::string key;
  std::string value;
};

// The first line that could not be read (1-based); entries before it were handed out.
struct ParseError {
  std::size_t line;
};

// The current value of a variable for `$NAME` substitution, nullopt when unset.
using Lookup = std::function<std::optional<std::string>(std::string_view name)>;

// Reads `text` entry by entry in file order and hands each entry to `sink` before the
// next one is read, so a later `$NAME` sees what earlier entries did through `lookup`.
// Stops at the first malformed line (bad key, no '=', unclosed quote or `${`, text after
// a closing quote's comment position, a NUL byte) and returns its line number.
// Never throws except what `lookup` or `sink` throw.
[[nodiscard]] std::expected<void, ParseError> parse(std::string_view text, const Lookup& lookup,
                                                    const std::function<void(Entry)>& sink);

// The first regular file named ".env" in `start` or one of its parents up to the root;
// nullopt when there is none.
[[nodiscard]] std::optional<std::filesystem::path> find(const std::filesystem::path& start);

// Finds the ".env" of the working directory (see `find`), and sets each of its entries in
// the process environment unless a variable of that name is set already (also when set to
// the empty text). Stops at the first malformed line, keeping what was set before it.
// Every failure (no file, unreadable, malformed) is ignored silently. Returns the file
// that was read, if any. Not thread-safe: call before any other thread reads the environment.
std::optional<std::filesystem::path> load() noexcept;

}  // namespace tolvik::dotenv
