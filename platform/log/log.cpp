#include "platform/log/log.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/core/debug.hpp"

namespace tolvik::log {
namespace {

struct Logger {
  std::vector<Directive> directives;
  bool ansi = true;
};

// Installed once and never freed: events may be logged until the process ends.
std::atomic<const Logger*> g_logger{nullptr};
std::atomic<Capture*> g_capture{nullptr};
// Held through the whole write of every line, on standard output or standard
// error, its line feed and flush included (write_line), and for good by the
// process's end (hold_for_exit). Nothing runs under it but stdio's writes and
// flushes, which neither throw nor call back into the service: no thread ever
// waits for it while holding it, not even one that ends the process from its
// terminate handler.
std::mutex g_write_mutex;

// Writes `line`, its line feed included, on `out` whole and flushes it.
void write_line(std::FILE* out, std::string_view line) noexcept {
  std::lock_guard lock(g_write_mutex);
  std::fwrite(line.data(), 1, line.size(), out);
  std::fflush(out);
}

std::optional<std::optional<Level>> parse_level(std::string_view s) {
  auto eq = [&](std::string_view w) {
    if (s.size() != w.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      if (lower != w[i]) return false;
    }
    return true;
  };
  if (eq("trace")) return std::optional<Level>(Level::Trace);
  if (eq("debug")) return std::optional<Level>(Level::Debug);
  if (eq("info")) return std::optional<Level>(Level::Info);
  if (eq("warn")) return std::optional<Level>(Level::Warn);
  if (eq("error")) return std::optional<Level>(Level::Error);
  if (eq("off")) return std::optional<std::optional<Level>>(std::in_place, std::nullopt);
  return std::nullopt;
}

bool valid_target(std::string_view t) {
  if (t.empty()) return false;
  for (const char c : t) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == ':' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const char* level_text(Level l) {
  switch (l) {
    case Level::Trace:
      return "TRACE";
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return " INFO";
    case Level::Warn:
      return " WARN";
    case Level::Error:
      return "ERROR";
  }
  return "ERROR";
}

const char* level_colour(Level l) {
  switch (l) {
    case Level::Trace:
      return "\x1b[35m";
    case Level::Debug:
      return "\x1b[34m";
    case Level::Info:
      return "\x1b[32m";
    case Level::Warn:
      return "\x1b[33m";
    case Level::Error:
      return "\x1b[31m";
  }
  return "";
}

// 2026-12-17T03:36:49.123456Z, written into `buf`.
std::string_view stamp(std::array<char, 32>& buf, std::chrono::system_clock::time_point at) {
  const auto secs = std::chrono::floor<std::chrono::seconds>(at);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at - secs).count();
  const std::time_t t = std::chrono::system_clock::to_time_t(secs);
  std::tm tm{};
  gmtime_r(&t, &tm);
  const auto written = fmt::format_to_n(
      buf.data(), buf.size(), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", tm.tm_year + 1900,
      tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, micros);
  return {buf.data(), std::min(written.size, buf.size())};
}

}  // namespace

std::vector<Directive> parse_filter(std::string_view text, std::vector<std::string>* bad) {
  std::vector<Directive> out;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string_view item = trim(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (item.empty()) continue;
    const auto eq = item.find('=');
    if (eq == std::string_view::npos) {
      // A bare word is a level or nothing: read as a target name, a misspelt level
      // ("warning", "infp") would silence everything, ERROR lines included.
      if (auto level = parse_level(item)) {
        out.push_back({"", *level});
      } else if (bad) {
        bad->emplace_back(item);
      }
      continue;
    }
    const auto target = trim(item.substr(0, eq));
    const auto level = parse_level(trim(item.substr(eq + 1)));
    if (level && valid_target(target)) {
      out.push_back({std::string(target), *level});
    } else if (bad) {
      bad->emplace_back(item);
    }
  }
  return out;
}

bool init(Settings settings) {
  auto* logger = new Logger{std::move(settings.directives), settings.ansi};
  const Logger* expected = nullptr;
  if (!g_logger.compare_exchange_strong(expected, logger)) {
    delete logger;
    return false;
  }
  return true;
}

bool init_from_env() {
  Settings s;
  if (const char* f = std::getenv("TOLVIK_LOG"); f && *f) {
    std::vector<std::string> bad;
    s.directives = parse_filter(f, &bad);
    for (const auto& b : bad) {
      write_diagnostic(
          fmt::format("ignoring invalid log filter directive \"{}\"", debug::escaped(b)));
    }
  }
  const char* nc = std::getenv("NO_COLOR");
  s.ansi = !(nc && *nc);
  return init(std::move(s));
}

bool passes(const std::vector<Directive>& directives, Level level,
            std::string_view target) noexcept {
  if (directives.empty()) return level >= Level::Error;
  const Directive* best = nullptr;
  for (const auto& d : directives) {
    if (target.starts_with(d.target) && (!best || d.target.size() >= best->target.size()))
      best = &d;
  }
  return best && best->level && level >= *best->level;
}

bool enabled(Level level, std::string_view target) noexcept {
  if (g_capture.load(std::memory_order_acquire)) return true;
  const Logger* lg = g_logger.load(std::memory_order_acquire);
  return lg && passes(lg->directives, level, target);
}

std::string format_line(std::chrono::system_clock::time_point at, Level level,
                        std::string_view target, std::string_view message, bool ansi) {
  std::array<char, 32> buf;
  const std::string_view time = stamp(buf, at);
  std::string head =
      ansi ? fmt::format("\x1b[2m{}\x1b[0m {}{}\x1b[0m \x1b[2m{}\x1b[0m\x1b[2m:\x1b[0m ", time,
                         level_colour(level), level_text(level), target)
           : fmt::format("{} {} {}: ", time, level_text(level), target);
  // Messages quote texts from outside (node answers, error texts): none of their
  // control characters reaches the terminal raw. Line feeds stay for the service's
  // own multi-line texts; texts from outside carry theirs escaped already.
  const std::size_t room = debug::kMaxText - head.size();
  return debug::BoundedText(std::move(head), room)
      .escaped(message, debug::Keep::LineFeeds)
      .finish();
}

std::string format_line(Level level, std::string_view target, std::string_view message, bool ansi) {
  return format_line(std::chrono::system_clock::now(), level, target, message, ansi);
}

void emit(Level level, std::string_view target, std::string_view message) noexcept {
  try {
    if (Capture* c = g_capture.load(std::memory_order_acquire)) {
      c->push({level, std::string(target), std::string(message)});
      return;
    }
    const Logger* lg = g_logger.load(std::memory_order_acquire);
    std::string line = format_line(level, target, message, lg ? lg->ansi : false);
    line += '\n';
    write_line(stdout, line);
  } catch (...) {
    write_lost_line(level, target);
  }
}

void write_lost_line(Level level, std::string_view target) noexcept {
  // Built on the stack: the line it stands for could not get memory.
  std::array<char, 32> time_buf;
  std::array<char, 256> line;
  try {
    const auto written = fmt::format_to_n(
        line.data(), line.size() - 1, "{} {} {}: a log line was lost: out of memory",
        stamp(time_buf, std::chrono::system_clock::now()), level_text(level), target);
    const std::size_t size = std::min(written.size, line.size() - 1);
    line[size] = '\n';
    write_line(stdout, {line.data(), size + 1});
  } catch (...) {
  }
}

void write_diagnostic(std::string_view text) noexcept {
  try {
    std::string line = debug::BoundedText().escaped(text, debug::Keep::LineFeeds).finish();
    line += '\n';
    write_line(stderr, line);
  } catch (...) {
    // Out of memory: the text cannot be made safe, so none of it is written.
    write_line(stderr, "(a message could not be written: out of memory)\n");
  }
}

void hold_for_exit() noexcept {
  g_write_mutex.lock();  // never unlocked: the process ends holding it
  std::fflush(stdout);
  std::fflush(stderr);
}

Capture::Capture() { g_capture.store(this, std::memory_order_release); }
Capture::~Capture() { g_capture.store(nullptr, std::memory_order_release); }

void Capture::push(Record r) {
  std::lock_guard lock(mutex_);
  records_.push_back(std::move(r));
}

std::vector<Record> Capture::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::vector<std::string> Capture::messages(Level level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& r : records_) {
    if (r.level == level) out.push_back(r.message);
  }
  return out;
}

}  // namespace tolvik::log
