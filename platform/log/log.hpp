// Structured log events written as text lines to standard output:
//
//   2026-12-17T03:36:49.123456Z  INFO tolvik::processors::orvane_epoch_poller: message
//
// The target is the module path of the code that logs. Which events pass is
// decided by the filter installed with `init` (nothing passes before it).
// Logging never throws into its callers.
//
// The writer is the one place that keeps raw control characters off standard
// output: every control character of a message but line feeds is written
// escaped (\u{1b}, \t, \r, \u{9b}), and a line longer than debug::kMaxText
// (its line feed not counted) is cut and marked as debug texts are. A text from
// outside that stands in a message must carry its own line feeds escaped
// (debug::escaped, or a quoted debug text), so that only the service's own texts
// break a line. A line that cannot be built for lack of memory is replaced by a
// short line saying so.
//
// Every line, a log line or a message on standard error, is written whole under
// one lock, which the process's end takes for good (hold_for_exit): with both
// streams on one file or pipe no line lands inside another, and a line is
// written whole or not at all, unless a signal ends the process while it is
// being written.
#pragma once

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::log {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

// One directive of the filter: events of targets starting with `target` (all
// targets when empty) pass at `level` and above; `std::nullopt` passes nothing.
struct Directive {
  std::string target;
  std::optional<Level> level;
};

// Parses a comma-separated filter ("info", "tolvik=debug,warn", "off"): each
// directive is a level or `target=level`. Directives that cannot be parsed (a
// bare word that is not a level among them) are reported through `bad` and skipped.
[[nodiscard]] std::vector<Directive> parse_filter(std::string_view text,
                                                  std::vector<std::string>* bad = nullptr);

struct Settings {
  std::vector<Directive> directives;  // empty: ERROR only
  bool ansi = true;
};

// Installs the process's logger. Returns false when one is already installed.
[[nodiscard]] bool init(Settings settings);

// Reads TOLVIK_LOG and NO_COLOR, writes a notice to stderr for every bad
// directive, then installs the logger. Returns false when one is already installed.
[[nodiscard]] bool init_from_env();

// Whether `directives` let an event through: the directive with the longest target
// that is a prefix of `target` decides (later ones win ties); no match passes nothing;
// no directives at all pass ERROR only.
[[nodiscard]] bool passes(const std::vector<Directive>& directives, Level level,
                          std::string_view target) noexcept;

// Whether the installed logger writes an event (always while a `Capture` lives).
[[nodiscard]] bool enabled(Level level, std::string_view target) noexcept;
void emit(Level level, std::string_view target, std::string_view message) noexcept;

// Formats one line as written to standard output (without the line break), stamped
// with `at` in UTC with microseconds; the message's control characters escaped
// and the line cut as above.
[[nodiscard]] std::string format_line(std::chrono::system_clock::time_point at, Level level,
                                      std::string_view target, std::string_view message, bool ansi);
// The same, stamped now.
[[nodiscard]] std::string format_line(Level level, std::string_view target,
                                      std::string_view message, bool ansi);

// Writes "<stamp> LEVEL target: a log line was lost: out of memory" without
// allocating, in place of an event whose line could not be built.
void write_lost_line(Level level, std::string_view target) noexcept;

// Writes `text` and a line feed on standard error, escaped and cut as log lines
// are (control characters but line feeds, bidirectional controls, bytes that
// are not UTF-8): the process's own texts there can quote what a peer or the
// operator sent.
void write_diagnostic(std::string_view text) noexcept;

// For the process's end, right before _Exit: waits for a line being written to be
// finished, flushes standard output and standard error, and keeps the writer
// locked from then on, so that no line is started after. A thread that writes a
// line afterwards waits for ever. Log writes call nothing back, so no caller
// holds the lock already.
void hold_for_exit() noexcept;

template <class... Args>
void event(Level level, std::string_view target, fmt::format_string<Args...> f,
           Args&&... args) noexcept {
  if (!enabled(level, target)) return;
  try {
    emit(level, target, fmt::format(f, std::forward<Args>(args)...));
  } catch (...) {
    write_lost_line(level, target);
  }
}

template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> f, Args&&... args) noexcept {
  event(Level::Trace, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) noexcept {
  event(Level::Debug, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) noexcept {
  event(Level::Info, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) noexcept {
  event(Level::Warn, target, f, std::forward<Args>(args)...);
}
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) noexcept {
  event(Level::Error, target, f, std::forward<Args>(args)...);
}

// Test support: while a Capture lives, every event of every level is recorded
// here instead of being written out.
struct Record {
  Level level;
  std::string target;
  std::string message;
};

class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  [[nodiscard]] std::vector<Record> records() const;
  // Messages of the events at `level`, in order.
  [[nodiscard]] std::vector<std::string> messages(Level level) const;

  void push(Record r);

 private:
  mutable std::mutex mutex_;
  std::vector<Record> records_;
};

}  // namespace tolvik::log
