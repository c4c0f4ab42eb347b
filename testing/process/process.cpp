/*
 * Spawns a child with posix_spawn, with standard input from /dev/null and standard output and
 * error on close-on-exec pipes. It then drains both pipes with poll until the child is reaped and
 * both pipes reach end of file, or until the deadline passes. Process owns the pid and both read
 * ends. Moving it leaves the source with pid -1 and marked reaped, so the source's destructor does
 * nothing. If wait never reaped the child, the destructor kills and reaps the whole group.
 */
#include "testing/process/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace tolvik::testing {
namespace {

std::string describe(const char* what, int err) {
  return std::string(what) + ": " + std::strerror(err);
}

// Resets fd to -1, so a second call (wait, then the destructor) does not close the descriptor
// again.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Yields NAME=value strings sorted by name. An entry in o.env replaces the inherited one, and a
// later duplicate in o.env replaces an earlier one. Inherited entries without '=' are dropped.
std::vector<std::string> child_environment(const ProcessOptions& o) {
  std::map<std::string, std::string> vars;
  if (o.inherit_environment) {
    for (char** e = environ; e && *e; ++e) {
      const std::string_view kv(*e);
      const auto eq = kv.find('=');
      if (eq == std::string_view::npos) continue;
      vars[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
    }
  }
  for (const auto& [k, v] : o.env) vars[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : vars) out.push_back(k + "=" + v);
  return out;
}

// Releases the spawn attributes and file actions however `start` returns.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

}  // namespace

Process::Process(pid_t pid, int out_fd, int err_fd, std::chrono::steady_clock::time_point deadline)
    : pid_(pid), out_fd_(out_fd), err_fd_(err_fd), deadline_(deadline) {}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      out_fd_(std::exchange(other.out_fd_, -1)),
      err_fd_(std::exchange(other.err_fd_, -1)),
      deadline_(other.deadline_),
      reaped_(std::exchange(other.reaped_, true)) {}

// killpg takes pid_ as the group id, which holds because start made the child the leader of its
// own group.
Process::~Process() {
  close_fd(out_fd_);
  close_fd(err_fd_);
  if (pid_ > 0 && !reaped_) {
    ::killpg(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

void Process::kill(int sig) const noexcept {
  if (pid_ > 0 && !reaped_) ::killpg(pid_, sig);
}

std::expected<Process, std::string> Process::start(const ProcessOptions& o) {
  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC keeps these pipe ends out of the child. The dup2 actions still give it descriptors 1
  // and 2, because dup2 clears the flag on the copy.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return std::unexpected(describe("pipe", errno));
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    const int e = errno;
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return std::unexpected(describe("pipe", e));
  }

  SpawnSetup s;
  posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&s.actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&s.actions, err_pipe[1], 2);
  if (o.working_directory) {
    posix_spawn_file_actions_addchdir_np(&s.actions, o.working_directory->c_str());
  }
  // A group of its own, so a time-out also ends whatever the child started; the
  // default signal dispositions, whatever the test process ignores.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&s.attr, &defaults);
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setpgroup(&s.attr, 0);
  posix_spawnattr_setflags(&s.attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_text;
  argv_text.push_back(o.argv0 ? *o.argv0 : o.program.string());
  argv_text.insert(argv_text.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = child_environment(o);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  // The parent closes its write ends right after spawning. While any write end stays open in the
  // parent, the read ends never see end of file.
  const int rc =
      ::posix_spawn(&pid, o.program.c_str(), &s.actions, &s.attr, argv.data(), envp.data());
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (rc != 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return std::unexpected(describe(("cannot start " + o.program.string()).c_str(), rc));
  }
  // The deadline counts from the spawn, so time that passes before wait is called uses up part of
  // the limit.
  return Process(pid, out_pipe[0], err_pipe[0], std::chrono::steady_clock::now() + o.time_limit);
}

ProcessResult Process::wait() {
  ProcessResult r;
  int status = 0;
  // WNOHANG checks without blocking; flags 0 blocks and is used only after SIGKILL. If wait4 does
  // not return this pid, reaped_ stays false and the result fields stay empty.
  auto reap = [&](int flags) {
    if (reaped_) return;
    rusage usage{};
    const pid_t w = ::wait4(pid_, &status, flags, &usage);
    if (w == pid_) {
      reaped_ = true;
      r.max_rss_kib = usage.ru_maxrss;
      if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    }
  };
  char buf[4096];
  while (true) {
    reap(WNOHANG);
    // Leaving needs both conditions, so output written just before exit is still read. A
    // descendant that keeps the pipes open keeps the loop running until the deadline.
    if (reaped_ && out_fd_ < 0 && err_fd_ < 0) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline_) {
      if (!reaped_) {
        r.timed_out = true;
        ::killpg(pid_, SIGKILL);
        reap(0);
      }
      break;
    }
    // Both pipes are closed but the child has not been reaped. With nothing to poll, the loop
    // sleeps briefly and checks wait4 again.
    if (out_fd_ < 0 && err_fd_ < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
    // Rounds up and caps the wait. With 7 ms left, poll waits 8 ms; with 900 ms left, it waits 50
    // ms, so the reap check and the deadline check run often.
    const int timeout = static_cast<int>(std::min<long long>(left.count() + 1, 50));
    // Any poll error other than EINTR leaves the loop, possibly with the child unreaped; the
    // destructor then kills and reaps it.
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // End of file or a read error closes that pipe. Its fd becomes -1, which poll ignores in
        // the next round.
        close_fd(i == 0 ? out_fd_ : err_fd_);
      }
    }
  }
  close_fd(out_fd_);
  close_fd(err_fd_);
  return r;
}

ProcessResult run(const ProcessOptions& options) {
  auto p = Process::start(options);
  if (!p) {
    ProcessResult r;
    r.err = p.error();
    return r;
  }
  return p->wait();
}

}  // namespace tolvik::testing
