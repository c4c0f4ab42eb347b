// Test support: runs a program as a child process with a chosen environment and
// working directory, captures its standard output and standard error separately,
// and reports how it ended. Standard input is /dev/null.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvik::testing {

struct ProcessOptions {
  std::filesystem::path program;
  std::vector<std::string> args;  // argv[1..]; any bytes but NUL
  // argv[0]; the program path when absent.
  std::optional<std::string> argv0;
  // Variables of the child. Without `inherit_environment` these are all it gets;
  // with it they are added to (and replace) the parent's.
  std::vector<std::pair<std::string, std::string>> env;
  bool inherit_environment = false;
  std::optional<std::filesystem::path> working_directory;  // the parent's when absent
  // After this the child's process group is killed with SIGKILL.
  std::chrono::milliseconds time_limit{30'000};
};

struct ProcessResult {
  std::optional<int> exit_code;  // set when the child exited
  std::optional<int> signal;     // set when a signal ended it
  bool timed_out = false;        // the time limit ran out and the child was killed
  long max_rss_kib = 0;          // the child's peak resident memory in KiB
  std::string out;               // standard output
  std::string err;               // standard error
};

// A started child. Destroying it before `wait` kills and reaps it.
class Process {
 public:
  // Starts the child in a process group of its own. Fails with a text naming the
  // cause (program not found or not executable, bad working directory, ...).
  [[nodiscard]] static std::expected<Process, std::string> start(const ProcessOptions& options);

  Process(Process&& other) noexcept;
  Process& operator=(Process&&) = delete;
  Process(const Process&) = delete;
  ~Process();

  [[nodiscard]] pid_t pid() const noexcept { return pid_; }
  // Sends `sig` to the child's process group, so whatever the child started (a
  // shell's foreground command, say) gets it too.
  void kill(int sig) const noexcept;
  // Collects the output until the child has ended and closed both streams, or until
  // the time limit (counted from the start) runs out. Call once.
  [[nodiscard]] ProcessResult wait();

 private:
  Process(pid_t pid, int out_fd, int err_fd, std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  bool reaped_ = false;
};

// Starts the child and waits for it. A failed start gives a result with neither an
// exit code nor a signal and the cause in `err`.
[[nodiscard]] ProcessResult run(const ProcessOptions& options);

}  // namespace tolvik::testing
