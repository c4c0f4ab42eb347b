// The process's end once its main body has finished waits for nothing left
// running, not even a name lookup that never returns; and it cuts no line that
// a thread still running is writing.
//
// This binary stands in for the C library's getaddrinfo: a lookup of kHungHost
// never returns; every other name goes to the C library.
#include <dlfcn.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/log/log.hpp"
#include "src/runtime.hpp"

namespace {

constexpr std::string_view kHungHost = "hung.tolvik.test";

std::atomic<int> g_hung_lookups{0};

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  if (node != nullptr && node == kHungHost) {
    ++g_hung_lookups;
    for (;;) ::pause();
  }
  using Next = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto next = reinterpret_cast<Next>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  return next(node, service, hints, result);
}

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

// Starts a lookup of kHungHost on `executor`'s context, which runs it on that
// context's lookup thread.
void look_up_hung_host(const asio::any_io_executor& executor) {
  auto resolver = std::make_shared<tcp::resolver>(executor);
  resolver->async_resolve(kHungHost, "1", [resolver](auto, auto) {});
}

// Leaves a hung lookup on the main thread's context and one on the workers',
// then returns, or fails when `fail`.
asio::awaitable<void> leave_hung_lookups(tolvik::Runtime& runtime, bool fail) {
  look_up_hung_host(runtime.main_executor());
  look_up_hung_host(runtime.worker_executor());
  asio::steady_timer poll(co_await asio::this_coro::executor);
  while (g_hung_lookups < 2) {
    poll.expires_after(1ms);
    co_await poll.async_wait(asio::use_awaitable);
  }
  if (fail) throw std::runtime_error("the poller broke");
}

TEST(RuntimeExitDeathTest, TheEndWaitsForNoHungLookup) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    bool fail;
    int status;
    const char* err;
  } cases[] = {
      {"the main body returned", false, 0, ""},
      {"a fault escaped the main body", true, 101, "the main task failed: the poller broke\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // As in main. An end that waited for the lookups would never come: the
    // alarm then ends the process by its signal, not with the status.
    const auto run = [&] {
      ::alarm(20);
      auto runtime = tolvik::Runtime::build(2);
      if (!runtime) std::abort();
      (*runtime)->run_then_exit(leave_hung_lookups(**runtime, c.fail));
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(c.status), testing::Eq(c.err));
  }
}

}  // namespace

namespace {

namespace tlog = tolvik::log;

constexpr std::string_view kTarget = "tolvik::end_test";
// Far past the 4 KiB that stdio writes at a time: one line takes several writes.
constexpr std::size_t kMessageBytes = 20'000;
constexpr std::string_view kDiagnostic = "a message on standard error among the log lines";
// Each run ends at a moment of its own, which only may fall while a line is being
// written: a slow machine makes that rarer, never the test wrong. An end that cut
// lines was seen to cut one in one to six runs of a hundred; a message written
// beside the log lines, to land inside one in most runs.
constexpr int kRuns = 80;

struct EndCase {
  const char* name;
  int writers;       // threads writing long log lines
  bool diagnostics;  // a thread writing kDiagnostic on standard error, merged with the log
};

std::string long_message(int writer) {
  return std::string(kMessageBytes, static_cast<char>('a' + writer));
}

std::atomic<int> g_lines_written{0};
std::atomic<int> g_diagnostics_written{0};

// Runs in the child: starts the threads `c` names and ends the process through
// end_process while they are writing.
[[noreturn]] void end_among_long_lines(const EndCase& c) {
  if (!tlog::init({.directives = {{"", tlog::Level::Info}}, .ansi = false})) std::abort();
  for (int w = 0; w < c.writers; ++w) {
    std::thread([w] {
      const std::string message = long_message(w);
      for (;;) {
        tlog::info(kTarget, "{}", message);
        ++g_lines_written;
      }
    }).detach();
  }
  if (c.diagnostics) {
    std::thread([] {
      for (;;) {
        tlog::write_diagnostic(kDiagnostic);
        ++g_diagnostics_written;
      }
    }).detach();
  }
  // Lines are being written; the end comes at any point of their writes.
  while (g_lines_written < c.writers || (c.diagnostics && g_diagnostics_written < 1)) {
    std::this_thread::yield();
  }
  tolvik::end_process(0);
}

// Runs `c` in a child process whose standard output, and with c.diagnostics its
// standard error too (as 2>&1), is a pipe that this process reads to its end into
// `output`. Returns the child's status as waitpid gives it.
int end_in_child(const EndCase& c, std::string& output) {
  output.clear();
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  std::fflush(stdout);  // the child must not write what this process has buffered
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(20);  // an end that never came would end the child by its signal
    ::dup2(ends[1], STDOUT_FILENO);
    if (c.diagnostics) ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    end_among_long_lines(c);
  }
  ::close(ends[1]);
  std::array<char, 4096> buf;
  for (;;) {
    const ssize_t n = ::read(ends[0], buf.data(), buf.size());
    if (n > 0) {
      output.append(buf.data(), static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(ends[0]);
  int status = -1;
  if (pid > 0) ::waitpid(pid, &status, 0);
  return status;
}

// What a run wrote, line by line.
struct Reading {
  int log_lines = 0;              // whole log lines
  std::vector<std::string> torn;  // every other line, by its length and first bytes
};

// The lines a run of a case writes whole: one of its writers' log lines, whatever
// its time stamp, or kDiagnostic when it writes that. A log line of another
// length or content, a line with a message inside and a last line without its
// line feed are torn.
class WholeLines {
 public:
  explicit WholeLines(const EndCase& c) : diagnostics_(c.diagnostics) {
    for (int w = 0; w < c.writers; ++w) {
      const std::string line =
          tlog::format_line(tlog::Level::Info, kTarget, long_message(w), false);
      tails_.push_back(line.substr(line.find(' ')));
      size_ = line.size();
    }
  }

  [[nodiscard]] Reading read(std::string_view output) const {
    Reading r;
    while (!output.empty()) {
      const auto end = output.find('\n');
      const std::string_view line = output.substr(0, end);
      if (end == std::string_view::npos) {
        r.torn.push_back(
            fmt::format("no line feed after {} bytes: {}", line.size(), line.substr(0, 60)));
        break;
      }
      if (is_log_line(line)) {
        ++r.log_lines;
      } else if (!(diagnostics_ && line == kDiagnostic)) {
        r.torn.push_back(fmt::format("{} bytes: {}", line.size(), line.substr(0, 60)));
      }
      output.remove_prefix(end + 1);
    }
    return r;
  }

 private:
  [[nodiscard]] bool is_log_line(std::string_view line) const {
    return line.size() == size_ &&
           std::ranges::any_of(tails_, [&](const std::string& t) { return line.ends_with(t); });
  }

  std::vector<std::string> tails_;  // a writer's line after its time stamp
  std::size_t size_ = 0;
  bool diagnostics_;
};

TEST(RuntimeEndDeathTest, CutsNoLineThatAThreadIsWriting) {
  const EndCase cases[] = {
      {"three threads write long log lines", 3, false},
      {"a message on standard error among long log lines", 2, true},
  };
  // One buffer for every run: the address sanitizer holds freed memory back, and
  // a larger process forks more slowly.
  std::string output;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WholeLines whole(c);
    for (int run = 0; run < kRuns; ++run) {
      const int status = end_in_child(c, output);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "run " << run << ", status " << status;
      const Reading r = whole.read(output);
      ASSERT_THAT(r.torn, testing::IsEmpty()) << "run " << run;
      ASSERT_GE(r.log_lines, c.writers) << "run " << run;  // written before the end came
    }
  }
}

}  // namespace
