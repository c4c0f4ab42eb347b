// The tolvik_sim program: stops when its standard input ends or on SIGTERM,
// names a bad argument, and its status tells whether the Sui node executed the
// update.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/process/process.hpp"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

tolvik::testing::ProcessResult run_sim(std::vector<std::string> args) {
  tolvik::testing::ProcessOptions o;
  o.program = fs::path(TOLVIK_BINARY_DIR) / "testing" / "sim" / "tolvik_sim";
  o.args = std::move(args);
  return tolvik::testing::run(o);  // standard input is /dev/null: it ends at once
}

TEST(SimProgram, WritesTheConfigurationAndFailsWhenNoUpdateArrives) {
  const auto dir = fs::temp_directory_path() / ("tolvik-sim-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / ".env") << "OLD=1\n";
  fs::permissions(dir / ".env", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  const auto r = run_sim({"--signers", "4", "--quorum-not-reached", "0", "--dir", dir.string()});
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("tolvik_sim: ready; configuration in " + (dir / ".env").string()));
  EXPECT_THAT(r.out, HasSubstr("--- 0 chat texts received by the webhook ---"));
  EXPECT_THAT(r.out, HasSubstr("Sui node executed 0 transactions; expected 1"));

  // The .env file holds keys: its owner's alone, also when an older one was there.
  EXPECT_EQ(fs::status(dir / ".env").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream env(dir / ".env");
  const std::string text((std::istreambuf_iterator<char>(env)), {});
  for (const char* name : {"ORVANE_RPC_URL=", "SUI_RPC_URL=", "DISCORD_URL=", "SUI_KEEPER_KEYPAIR=",
                           "ABI_FILE_ROOT_DIR='"}) {
    EXPECT_THAT(text, HasSubstr(name));
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "abi" / "bank_impl.json"));
  fs::remove_all(dir);
}

TEST(SimProgram, HelpPrintsTheUsageAndStartsNothing) {
  for (const char* flag : {"--help", "-h"}) {
    const auto r = run_sim({"--signers", "4", flag});
    EXPECT_EQ(r.exit_code, 0) << flag << r.err;
    EXPECT_TRUE(r.out.starts_with("usage: tolvik_sim [--signers N]")) << flag << r.out;
    EXPECT_THAT(r.out, HasSubstr("--quorum-not-reached K")) << flag;
    EXPECT_THAT(r.out, Not(HasSubstr("ready"))) << flag;
    EXPECT_EQ(r.err, "") << flag;
  }
}

TEST(SimProgram, RefusesBadArgumentsNamingTheFault) {
  struct Case {
    std::vector<std::string> args;
    const char* complaint;
  };
  const Case cases[] = {
      {{"--bogus", "x"}, "tolvik_sim: unknown option --bogus\n"},
      {{"--signers", "4", "--bogus"}, "tolvik_sim: unknown option --bogus\n"},
      {{"extra"}, "tolvik_sim: unknown option extra\n"},
      {{"--signers"}, "tolvik_sim: --signers needs a value\n"},
      {{"--signers", "0"}, "tolvik_sim: --signers takes a whole number from 1 to 100000, not \"0\"\n"},
      {{"--signers", "12x"}, "tolvik_sim: --signers takes a whole number from 1 to 100000, not \"12x\"\n"},
      {{"--quorum-not-reached", "11"},
       "tolvik_sim: --quorum-not-reached takes a whole number from 0 to 10, not \"11\"\n"},
      {{"--dir", ""}, "tolvik_sim: --dir needs a directory, not the empty text\n"},
  };
  for (const auto& c : cases) {
    const auto r = run_sim(c.args);
    const auto name = testing::PrintToString(c.args);
    EXPECT_EQ(r.exit_code, 2) << name << r.out;
    EXPECT_EQ(r.err, std::string(c.complaint) + "usage: tolvik_sim [--signers N] [--quorum-not-reached K] [--dir DIR]\n")
        << name;
    EXPECT_EQ(r.out, "") << name;
  }
}

// Without --dir the simulator makes a directory of its own under TMPDIR and
// leaves nothing behind, whether its input ends or SIGTERM stops it.
TEST(SimProgram, RemovesTheDirectoryItMadeWhenItEnds) {
  struct Case {
    const char* script;  // bash runs it with the simulator as $0
    bool sigterm;        // sent once the configuration is written
    const char* stop_line;
  };
  const Case cases[] = {
      {"exec \"$0\" --signers 4", false, "tolvik_sim: standard input ended; stopping\n"},
      // Its standard input stays open, so only the signal stops it.
      {"exec \"$0\" --signers 4 < <(exec sleep 60 2>/dev/null)", true,
       "tolvik_sim: SIGTERM received; stopping\n"},
  };
  const auto tmp = fs::temp_directory_path() / ("tolvik-sim-own-" + std::to_string(::getpid()));
  for (const auto& c : cases) {
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    tolvik::testing::ProcessOptions o;
    o.program = "/bin/bash";
    o.args = {"-c", c.script, (fs::path(TOLVIK_BINARY_DIR) / "testing" / "sim" / "tolvik_sim").string()};
    o.env = {{"TMPDIR", tmp.string()}};
    o.inherit_environment = true;
    auto p = tolvik::testing::Process::start(o);
    ASSERT_TRUE(p) << p.error();
    if (c.sigterm) {
      const auto written = [&] {
        for (const auto& d : fs::directory_iterator(tmp))
          if (fs::exists(d.path() / ".env")) return true;
        return false;
      };
      for (int i = 0; i < 2000 && !written(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ::kill(p->pid(), SIGTERM);  // the simulator alone, not the sleep
    }
    const auto r = p->wait();
    p->kill(SIGKILL);  // whatever is left of its group: the sleep
    EXPECT_EQ(r.exit_code, 1) << c.script << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("tolvik_sim: ready; configuration in " + (tmp / "tolvik-sim-").string()))
        << c.script;
    EXPECT_THAT(r.out, HasSubstr(c.stop_line)) << c.script;
    EXPECT_TRUE(fs::is_empty(tmp)) << c.script;
  }
  fs::remove_all(tmp);
}

}  // namespace
