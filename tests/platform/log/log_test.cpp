/*
 * Tests the log writer's line format, its escaping of control characters and bytes that are not
 * UTF-8, its cap on line length, its filter parser and matcher, and its setup from the environment
 * in a child process. format_line is checked directly at fixed times. passes is always fed the
 * result of parse_filter. The process test runs log_probe with chosen environment variables and
 * reads each stdout line after stripping colour codes. strip_ansi and level_and_message turn
 * written lines back into text the tests can compare.
 */
#include "platform/log/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/debug.hpp"
#include "testing/process/process.hpp"

namespace tlog = tolvik::log;
using ::testing::HasSubstr;
using tlog::Level;

namespace {

// 2026-12-17T03:36:49.123456Z
std::chrono::system_clock::time_point example_time() {
  using namespace std::chrono;
  // Adding durations to a sys_days gives a point exact to the microsecond with no time-zone
  // conversion, so format_line's output can be compared byte for byte.
  return sys_days{year{2026} / 12 / 17} + 3h + 36min + 49s + 123456us;
}

// Drops each sequence that begins with ESC '[' by skipping up to and including the next 'm', so it
// only suits colour codes ending in 'm'. When no 'm' follows, the rest of the text is dropped. An
// ESC not followed by '[' is kept.
std::string strip_ansi(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The i + 1 bound keeps the lookahead in range when ESC is the last byte.
    if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      while (i < s.size() && s[i] != 'm') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// "<stamp> LEVEL target: message" -> "LEVEL message"; nullopt when the line has another shape.
std::optional<std::string> level_and_message(std::string_view line) {
  // A 'd' position must hold an ASCII digit and every other position must match exactly, so the
  // stamp's shape is checked without reading it as a date.
  constexpr std::string_view mask = "dddd-dd-ddTdd:dd:dd.ddddddZ ";
  // The mask is 28 characters, so a line needs at least 34: the stamp, five level characters and a
  // blank. Shorter lines are refused before any index is read.
  if (line.size() < mask.size() + 6) return std::nullopt;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const bool ok = mask[i] == 'd' ? (line[i] >= '0' && line[i] <= '9') : line[i] == mask[i];
    if (!ok) return std::nullopt;
  }
  line.remove_prefix(mask.size());
  // The level is a fixed five-character field, right-aligned, so " INFO" and " WARN" keep their
  // leading blank in the result.
  const std::string_view level = line.substr(0, 5);
  if (line[5] != ' ') return std::nullopt;
  line.remove_prefix(6);
  // The target ends at the first ": " and must hold no blank. The message may contain ": " itself:
  // "tolvik: a: b" gives target "tolvik" and message "a: b".
  const auto colon = line.find(": ");
  if (colon == std::string_view::npos ||
      line.substr(0, colon).find(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  // The stamp and target are dropped; only the level and message are compared, joined by one
  // blank.
  return std::string(level) + " " + std::string(line.substr(colon + 2));
}

}  // namespace

// Each level is checked three ways: the uncoloured line exactly, the coloured line for at least
// one escape, and the coloured line for the same text once escapes are stripped.
TEST(LogLine, FormatsUtcMicrosecondsAndRightAlignedLevel) {
  struct Case {
    Level level;
    const char* line;
  };
  const Case cases[] = {
      {Level::Trace, "2026-12-17T03:36:49.123456Z TRACE tolvik::x: m"},
      {Level::Debug, "2026-12-17T03:36:49.123456Z DEBUG tolvik::x: m"},
      {Level::Info, "2026-12-17T03:36:49.123456Z  INFO tolvik::x: m"},
      {Level::Warn, "2026-12-17T03:36:49.123456Z  WARN tolvik::x: m"},
      {Level::Error, "2026-12-17T03:36:49.123456Z ERROR tolvik::x: m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tlog::format_line(example_time(), c.level, "tolvik::x", "m", false), c.line);
    const auto coloured = tlog::format_line(example_time(), c.level, "tolvik::x", "m", true);
    EXPECT_THAT(coloured, HasSubstr("\x1b["));
    EXPECT_EQ(strip_ansi(coloured), c.line);
  }
  // Whole seconds still carry six digits.
  EXPECT_EQ(tlog::format_line(std::chrono::sys_days{std::chrono::year{2027} / 1 / 2}, Level::Info,
                              "tolvik", "a: b", false),
            "2027-01-02T00:00:00.000000Z  INFO tolvik: a: b");
}

TEST(LogLine, WritesNoRawControlCharacterButTheLineBreaksOfMultiLineTexts) {
  struct Case {
    const char* name;
    std::string_view message;
    const char* written;
  };
  const Case cases[] = {
      {"terminal codes", "\x1b[2J\x1b[1;31mred\x1b[0m\x07", R"(\u{1b}[2J\u{1b}[1;31mred\u{1b}[0m\u{7})"},
      {"carriage return and backspace", "ok\rforged\x08", R"(ok\rforged\u{8})"},
      {"DEL and C1", "\x7f|\xc2\x9b" "2J|\xc2\x85", R"(\u{7f}|\u{9b}2J|\u{85})"},
      {"a stray 8-bit CSI", "\x9b" "2J", R"(\u{9b}2J)"},
      {"other bytes that are not UTF-8", "\xff|\xa0|\xe2\x82", R"(\u{ff}|\u{a0}|\u{e2}\u{82})"},
      {"bidirectional controls", "user \xe2\x80\xae" "gnp.exe|\xe2\x81\xa6x\xe2\x81\xa9|\xd8\x9c",
       R"(user \u{202e}gnp.exe|\u{2066}x\u{2069}|\u{61c})"},
      {"line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9", R"(a\u{2028}b\u{2029})"},
      {"a peer's reason phrase", "HTTP status server error (599 bad\tgate\tway)",
       R"(HTTP status server error (599 bad\tgate\tway))"},
      // The service's own layout keeps its line feeds and indents.
      {"an error's chain", "outer\n\nCaused by:\n    0: a\tb\n    1: c",
       "outer\n\nCaused by:\n    0: a\\tb\n    1: c"},
      {"text beyond ASCII", "µs € \xc2\xa0", "µs € \xc2\xa0"},
      // A message is the service's own text: its "…" may begin the mark of a quoted text's cut.
      {"a cut mark", "x: \"a\xe2\x80\xa6 (5 bytes cut)", "x: \"a\xe2\x80\xa6 (5 bytes cut)"},
  };
  // Each case is checked with and without colour. The prefix is the fixed stamp, the right-aligned
  // ERROR and the target.
  for (const auto& c : cases) {
    const std::string prefix = "2026-12-17T03:36:49.123456Z ERROR tolvik: ";
    EXPECT_EQ(tlog::format_line(example_time(), Level::Error, "tolvik", c.message, false),
              prefix + c.written)
        << c.name;
    // With colour, the only escape sequences are the writer's own.
    EXPECT_EQ(strip_ansi(tlog::format_line(example_time(), Level::Error, "tolvik", c.message, true)),
              prefix + c.written)
        << c.name;
  }
}

// fits fills the line to exactly kMaxText and must be kept whole. One byte more, or a 1 MiB text
// of NEL and tab, must be cut to at most kMaxText and end with a "… (N bytes cut)" mark.
TEST(LogLine, IsCutAtTheCapAndKeptWholeBelowIt) {
  const std::string prefix = "2026-12-17T03:36:49.123456Z ERROR tolvik: ";
  // The message length is kMaxText minus the prefix, so the whole uncoloured line is exactly at
  // the cap.
  const std::string fits(tolvik::debug::kMaxText - prefix.size(), 'a');
  EXPECT_EQ(tlog::format_line(example_time(), Level::Error, "tolvik", fits, false), prefix + fits);

  // A peer's text of 1 MiB, escaped as it is written: cut within the cap.
  std::string peer;
  while (peer.size() < 1024 * 1024) peer += "\xc2\x85\t";
  // With colour the line must still fit within kMaxText, so colour codes count against the cap.
  for (const bool ansi : {false, true}) {
    for (const std::string& message : {fits + "a", peer}) {
      const auto line = tlog::format_line(example_time(), Level::Error, "tolvik", message, ansi);
      EXPECT_LE(line.size(), tolvik::debug::kMaxText);
      // rfind takes the last "… (", the cut mark itself, not an earlier one in the text.
      const auto at = line.rfind("… (");
      ASSERT_NE(at, std::string::npos);
      EXPECT_TRUE(line.ends_with(" bytes cut)")) << line.substr(at);
      // Cut after a whole character or escape.
      const std::string_view kept = std::string_view(line).substr(0, at);
      EXPECT_TRUE(kept.ends_with("a") || kept.ends_with(R"(\u{85})") || kept.ends_with(R"(\t)"))
          << kept.substr(kept.size() - 8);
      // No raw tab or NEL lead byte is left before the mark, so each byte of the peer text was
      // escaped before the cut.
      EXPECT_EQ(kept.find_first_of("\t\xc2"), std::string_view::npos);
    }
  }
}

// The cases show the parsing rules. Directives come back in text order. Blanks around commas are
// trimmed. Level names ignore case. "off" gives an empty level. Empty pieces are skipped without a
// notice. Each unreadable piece is added to bad in order, including a bare word that is not a
// level.
TEST(LogFilter, ParsesDirectivesAndReportsBadOnes) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::optional<Level>>> directives;
    std::vector<std::string> bad;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"info", {{"", Level::Info}}, {}},
      {"tolvik=debug, WARN", {{"tolvik", Level::Debug}, {"", Level::Warn}}, {}},
      {"off,tolvik::processors=trace",
       {{"", std::nullopt}, {"tolvik::processors", Level::Trace}},
       {}},
      {"loud,t{x},tolvik=info,a=b=c,=info,x=,,",
       {{"tolvik", Level::Info}},
       {"loud", "t{x}", "a=b=c", "=info", "x="}},
      // A bare word is a level or unreadable: a misspelt level or a bare target
      // must not become a target that silences every other line.
      {"warning, infp,bogus,tolvik", {}, {"warning", "infp", "bogus", "tolvik"}},
      {"warning,tolvik=info", {{"tolvik", Level::Info}}, {"warning"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> bad;
    // Unreadable directives are reported through this out-parameter, not as a failure of the whole
    // parse.
    const auto got = tlog::parse_filter(c.text, &bad);
    std::vector<std::pair<std::string, std::optional<Level>>> pairs;
    // Directives become target and level pairs so the whole result compares with one EXPECT_EQ.
    for (const auto& d : got) pairs.emplace_back(d.target, d.level);
    EXPECT_EQ(pairs, c.directives) << c.text;
    EXPECT_EQ(bad, c.bad) << c.text;
  }
}

// With no filter, only ERROR passes, for any target. Once a directive is set, a target matched by
// none, with no bare level, passes nothing. Among matching targets the longest one decides,
// whatever the order: "tolvik::background=off" silences "tolvik::background::x" despite
// "tolvik=info".
TEST(LogFilter, DecidesByTheLongestMatchingTarget) {
  struct Case {
    const char* filter;
    Level level;
    const char* target;
    bool passes;
  };
  const Case cases[] = {
      // Nothing set: ERROR only.
      {"", Level::Warn, "tolvik", false},
      {"", Level::Error, "tolvik", true},
      {"", Level::Error, "hyper::client", true},
      // Only the service's own targets, not even ERROR of others.
      {"tolvik=info", Level::Info, "tolvik::processors::orvane_epoch_poller", true},
      {"tolvik=info", Level::Debug, "tolvik", false},
      {"tolvik=info", Level::Error, "orvane_rpc_client::nonblocking::rpc_client", false},
      // The more specific target wins over the general level, in either order.
      {"warn,orvane_rpc_client=debug", Level::Debug, "orvane_rpc_client::http_sender", true},
      {"orvane_rpc_client=debug,warn", Level::Info, "tolvik", false},
      {"tolvik=info,tolvik::background=off", Level::Error, "tolvik::background::x", false},
      {"off", Level::Error, "tolvik", false},
  };
  for (const auto& c : cases) {
    // parse_filter is called here with the text alone, so the list of bad directives is optional.
    EXPECT_EQ(tlog::passes(tlog::parse_filter(c.filter), c.level, c.target), c.passes)
        << "filter \"" << c.filter << "\", target " << c.target;
  }
}

// Runs log_probe as a child process. Each case checks the exit code, whether stdout holds any ESC,
// the level and message of each stdout line in order, and stderr. Colour stays on unless NO_COLOR
// is non-empty. An unset or empty TOLVIK_LOG, or one with only bad directives, means ERROR only.
// LOG_PROBE_NO_MEMORY makes one line fail to get memory, and a notice line follows.
TEST(LogProcess, InstallsFromTheEnvironment) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> lines;  // level and message of each line, in order
    std::string err;
    bool ansi;
  };
  const Case cases[] = {
      {"filter unset", {}, {"ERROR error event 42", "ERROR library error"}, "", true},
      {"filter empty, NO_COLOR empty",
       {{"TOLVIK_LOG", ""}, {"NO_COLOR", ""}},
       {"ERROR error event 42", "ERROR library error"},
       "",
       true},
      {"service targets only, NO_COLOR=1",
       {{"TOLVIK_LOG", "tolvik=info"}, {"NO_COLOR", "1"}},
       {" INFO info event", " WARN warn event", "ERROR error event 42"},
       "",
       false},
      {"a bad directive is skipped with a notice",
       {{"TOLVIK_LOG", "warn,nonsense!"}, {"NO_COLOR", "1"}},
       {" WARN warn event", "ERROR error event 42", " WARN library warn", "ERROR library error"},
       "nonsense!",
       false},
      {"only bad directives: ERROR only",
       {{"TOLVIK_LOG", "x=y"}, {"NO_COLOR", "yes"}},
       {"ERROR error event 42", "ERROR library error"},
       "x=y",
       false},
      {"a bad directive is quoted escaped",
       {{"TOLVIK_LOG", "error,\x1b[2J\xc2\x9b\xe2\x80\xae\tx\ny"}, {"NO_COLOR", "1"}},
       {"ERROR error event 42", "ERROR library error"},
       "ignoring invalid log filter directive \"\\u{1b}[2J\\u{9b}\\u{202e}\\tx\\ny\"\n",
       false},
      {"a line that cannot get memory",
       {{"LOG_PROBE_NO_MEMORY", "1"}, {"NO_COLOR", "1"}},
       {"ERROR error event 42", "ERROR library error", "ERROR a log line was lost: out of memory"},
       "",
       false},
  };
  for (const auto& c : cases) {
    tolvik::testing::ProcessOptions o;
    // TOLVIK_BINARY_DIR is a build-time macro giving the build tree, where the probe program sits.
    o.program = std::string(TOLVIK_BINARY_DIR) + "/tests/platform/log/log_probe";
    o.env = c.env;
    const auto r = tolvik::testing::run(o);
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    // Colour is judged only by whether any ESC byte appears in stdout.
    EXPECT_EQ(r.out.find('\x1b') != std::string::npos, c.ansi) << c.name;
    std::vector<std::string> got;
    // Colour codes are stripped first so each line can match level_and_message's stamp mask.
    std::istringstream out(strip_ansi(r.out));
    for (std::string line; std::getline(out, line);) {
      const auto parts = level_and_message(line);
      // A stdout line of any other shape fails the case at once.
      ASSERT_TRUE(parts.has_value()) << c.name << ": " << line;
      got.push_back(*parts);
    }
    EXPECT_EQ(got, c.lines) << c.name;
    // An empty expected err means stderr must be empty. Otherwise it only needs to contain the
    // notice text.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "") << c.name;
    } else {
      EXPECT_THAT(r.err, HasSubstr(c.err)) << c.name;
    }
  }
}
