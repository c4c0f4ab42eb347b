/*
 * Exercises the child-process helper: run starts a program with the listed arguments, environment
 * and working directory, waits, and returns both output streams, the exit code or terminating
 * signal, a timeout flag and peak memory. Process::start gives a handle that can be signalled and
 * then waited on. A start that fails yields neither exit code nor signal, with the cause in the
 * error text. Most cases go through sh, which wraps a script for /bin/sh -c.
 */
#include "testing/process/process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using tolvik::testing::ProcessOptions;
using tolvik::testing::run;

namespace {

// Arguments appended after the script become the shell's $0, $1 and so on.
ProcessOptions sh(std::string script) {
  ProcessOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", std::move(script)};
  return o;
}

}  // namespace

TEST(Process, CapturesStreamsSeparatelyAndTheExitCode) {
  const auto r = run(sh("printf 'to out'; printf 'to err' >&2; exit 7"));
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.signal, std::nullopt);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "to out");
  EXPECT_EQ(r.err, "to err");
  EXPECT_GT(r.max_rss_kib, 0);
}

TEST(Process, GivesOnlyTheListedEnvironmentUnlessInheritanceIsAsked) {
  ::setenv("TOLVIK_PROCESS_T_PARENT", "parent", 1);
  ProcessOptions o;
  o.program = "/usr/bin/env";
  o.env = {{"TOLVIK_PROCESS_T_CHILD", "child"}, {"EMPTY", ""}};
  // The empty value is still passed, as EMPTY=, and the parent's variable is absent.
  EXPECT_EQ(run(o).out, "EMPTY=\nTOLVIK_PROCESS_T_CHILD=child\n");

  o.inherit_environment = true;
  o.env.emplace_back("TOLVIK_PROCESS_T_PARENT", "replaced");
  const auto out = run(o).out;
  EXPECT_NE(out.find("\nTOLVIK_PROCESS_T_PARENT=replaced\n"), std::string::npos) << out;
  // No line still carries the parent's value, so the listed entry replaced it instead of being
  // added beside it; PATH shows the rest was inherited.
  EXPECT_EQ(out.find("=parent\n"), std::string::npos) << out;
  EXPECT_NE(out.find("PATH="), std::string::npos) << out;
}

TEST(Process, RunsInTheWorkingDirectoryWithArgumentsAsGiven) {
  auto o = sh("pwd; printf '[%s]' \"$0\" \"$1\"");
  o.args.push_back("name");
  o.args.push_back(std::string("a b\xff", 4));
  // canonical resolves any symlink in the temporary path, so the expected text can match what pwd
  // prints from there.
  const auto dir = std::filesystem::canonical(std::filesystem::temp_directory_path());
  o.working_directory = dir;
  const auto r = run(o);
  EXPECT_EQ(r.out, dir.string() + "\n[name][a b\xff]");
}

TEST(Process, ReportsSignalsTimeoutsAndFailedStarts) {
  auto by_signal = run(sh("kill -TERM $$"));
  EXPECT_EQ(by_signal.signal, SIGTERM);
  EXPECT_EQ(by_signal.exit_code, std::nullopt);

  // The limit cuts the 30 s sleep short: the child is killed with SIGKILL, and its output up to
  // then is kept.
  auto slow = sh("echo started; sleep 30");
  slow.time_limit = std::chrono::milliseconds(300);
  const auto t0 = std::chrono::steady_clock::now();
  const auto timed = run(slow);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_TRUE(timed.timed_out);
  EXPECT_EQ(timed.signal, SIGKILL);
  EXPECT_EQ(timed.out, "started\n");

  ProcessOptions missing;
  missing.program = "/nonexistent/program";
  const auto failed = run(missing);
  EXPECT_EQ(failed.exit_code, std::nullopt);
  EXPECT_EQ(failed.signal, std::nullopt);
  EXPECT_NE(failed.err.find("/nonexistent/program"), std::string::npos);

  auto bad_dir = sh("true");
  bad_dir.working_directory = "/nonexistent/dir";
  EXPECT_EQ(run(bad_dir).exit_code, std::nullopt);
}

TEST(Process, SignalsTheChildAndWhatItStarted) {
  // The shell waits for its foreground sleep before it acts on SIGINT, so the
  // signal must reach the sleep as well. It is sent once the shell's child runs
  // sleep: until its exec the child still has the shell's SIGINT handler.
  auto p = tolvik::testing::Process::start(sh("sleep 60; echo not reached"));
  ASSERT_TRUE(p.has_value()) << p.error();
  // Reads the started process's children list from /proc and checks whether the first child's
  // command name is sleep.
  const auto child_sleeps = [pid = std::to_string(p->pid())] {
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    std::string child;
    if (!(children >> child)) return false;
    std::ifstream comm("/proc/" + child + "/comm");
    std::string name;
    return comm >> name && name == "sleep";
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!child_sleeps() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(child_sleeps()) << "the shell never started its sleep";
  p->kill(SIGINT);
  const auto r = p->wait();
  EXPECT_EQ(r.signal, SIGINT);
  EXPECT_FALSE(r.timed_out);
  // The echo after the sleep never ran.
  EXPECT_EQ(r.out, "");
}
