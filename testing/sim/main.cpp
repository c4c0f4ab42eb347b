// tolvik_sim: the keeper's simulated peers for a local run of one epoch.
//
//   tolvik_sim [--signers N] [--quorum-not-reached K] [--dir DIR]
//   tolvik_sim --help
//
// Starts the simulated Orvane node (N signers; the epoch's slot index passes
// 31 on the fourth read; K "Quorum not reached" answers before the signatures),
// the simulated Sui node and a webhook on 127.0.0.1, writes DIR/.env with the
// keeper's configuration (mode 0600: it holds keys) and DIR/abi/bank_impl.json, and prints
// "tolvik_sim: ready". Without --dir it makes a new tolvik-sim-XXXXXX in the
// temporary directory and removes it when it ends. It runs until standard input
// ends or SIGTERM, SIGINT or SIGHUP arrives, then prints the chat texts the
// webhook received and the Move call the Sui node executed. Exit status 0 when
// the Sui node executed exactly one verified update_merkle_root_state call
// carrying the signers' aggregate key and signature; 1 otherwise; 2 on bad
// arguments or a failed start. --help prints the usage and exits 0.
#include <fcntl.h>
#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <expected>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "testing/sim/chain.hpp"

namespace {

namespace fs = std::filesystem;
namespace sim = tolvik::testing::sim;
using tolvik::testing::orvane_node::Script;

constexpr const char* kUsage =
    "usage: tolvik_sim [--signers N] [--quorum-not-reached K] [--dir DIR]\n";
constexpr const char* kHelp =
    "Runs the keeper's simulated peers on 127.0.0.1 (Orvane node, Sui node, webhook)\n"
    "and writes the keeper's configuration to DIR/.env.\n"
    "\n"
    "  --signers N             signers of the epoch, 1 to 100000 (default 100)\n"
    "  --quorum-not-reached K  \"Quorum not reached\" answers before the signatures,\n"
    "                          0 to 10 (default 1)\n"
    "  --dir DIR               where .env and abi/bank_impl.json go (default: a new\n"
    "                          tolvik-sim-XXXXXX in the temporary directory, removed\n"
    "                          at the end)\n"
    "  -h, --help              this text\n"
    "\n"
    "Stops when standard input ends or on SIGTERM, SIGINT or SIGHUP, then prints the\n"
    "chat texts and the Move call received. To keep it running in the background, keep\n"
    "its standard input open: sleep infinity | tolvik_sim --dir DIR &\n"
    "Exit status 0 when the Sui node executed one verified update call, 1 otherwise,\n"
    "2 on bad arguments or a failed start.\n";

struct Options {
  bool help = false;
  std::size_t signers = 100;
  std::size_t quorum_not_reached = 1;
  std::optional<fs::path> dir;
};

std::optional<std::size_t> count_of(std::string_view text) {
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

struct CountOption {
  std::string_view flag;
  std::size_t Options::*field;
  std::size_t least;
  std::size_t most;
};
constexpr CountOption kCountOptions[] = {
    {"--signers", &Options::signers, 1, 100'000},
    {"--quorum-not-reached", &Options::quorum_not_reached, 0, 10},
};

std::expected<Options, std::string> parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      o.help = true;
      return o;
    }
    const auto* count = std::ranges::find(kCountOptions, flag, &CountOption::flag);
    if (flag != "--dir" && count == std::ranges::end(kCountOptions)) {
      return std::unexpected(fmt::format("unknown option {}", flag));
    }
    if (i + 1 >= argc) return std::unexpected(fmt::format("{} needs a value", flag));
    const std::string_view value = argv[++i];
    if (flag == "--dir") {
      if (value.empty()) return std::unexpected("--dir needs a directory, not the empty text");
      o.dir = fs::path(value);
      continue;
    }
    const auto n = count_of(value);
    if (!n || *n < count->least || *n > count->most) {
      return std::unexpected(fmt::format("{} takes a whole number from {} to {}, not \"{}\"", flag,
                                         count->least, count->most, value));
    }
    o.*count->field = *n;
  }
  return o;
}

// A directory the simulator made for itself, removed when it ends.
class OwnDirectory {
 public:
  OwnDirectory() {
    std::string pattern = (fs::temp_directory_path() / "tolvik-sim-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
    path_ = pattern;
  }
  OwnDirectory(const OwnDirectory&) = delete;
  OwnDirectory& operator=(const OwnDirectory&) = delete;
  ~OwnDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const char* signal_name(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    default:
      return "SIGHUP";
  }
}

// Writes `text` to `file`, readable by its owner only (it holds keys), also
// when the file was there before with other permissions.
void write_secret_file(const fs::path& file, const std::string& text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const auto n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (!ok) throw std::runtime_error("cannot write " + file.string());
}

std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (const auto b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

// The BCS bytes of the pure argument at `position` of the first Move call.
std::optional<std::span<const std::uint8_t>> pure_argument(const tolvik::sui::TransactionData& tx,
                                                           std::size_t position) {
  if (tx.commands.empty() || tx.commands[0].arguments.size() <= position) return std::nullopt;
  const auto index = tx.commands[0].arguments[position].index;
  if (index >= tx.inputs.size()) return std::nullopt;
  const auto* pure = std::get_if<tolvik::sui::Pure>(&tx.inputs[index]);
  if (!pure) return std::nullopt;
  return std::span<const std::uint8_t>(pure->bytes);
}

std::uint64_t little_endian(std::span<const std::uint8_t> bytes) {
  std::uint64_t v = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) v = v << 8 | bytes[i];
  return v;
}

// A BCS vector<u8> of `n` bytes whose length fits in one byte.
bool is_vector_of(std::span<const std::uint8_t> bcs, std::size_t n) {
  return bcs.size() == n + 1 && bcs[0] == n;
}

// Prints what the Sui node recorded; true when it is the one expected call.
bool report_call(const sim::SimulatedChain& chain) {
  const auto executed = chain.sui.executed();
  for (const auto& why : chain.sui.refused())
    fmt::print("Sui node refused a transaction: {}\n", why);
  if (executed.size() != 1) {
    fmt::print("Sui node executed {} transactions; expected 1\n", executed.size());
    return false;
  }
  const auto& e = executed[0];
  const auto& call = e.tx.commands.at(0);
  const auto epoch = pure_argument(e.tx, 2);
  const auto leaf = pure_argument(e.tx, 4);
  const auto key = pure_argument(e.tx, 6);
  const auto signature = pure_argument(e.tx, 7);
  if (!epoch || epoch->size() != 8 || !leaf || leaf->size() != 4 || !key ||
      !is_vector_of(*key, 64) || !signature || !is_vector_of(*signature, 32)) {
    fmt::print("Sui node executed {}::{} with unexpected arguments\n", call.module, call.function);
    return false;
  }
  const auto& signers = chain.orvane.signers();
  const bool key_ok = std::ranges::equal(key->subspan(1), signers.aggregate_pubkey);
  const bool signature_ok = std::ranges::equal(signature->subspan(1), signers.aggregate_signature);
  fmt::print("Sui node executed {}::{} (signature verified)\n", call.module, call.function);
  fmt::print("  epoch:          {}\n", little_endian(*epoch));
  fmt::print("  leaf index:     {}\n", little_endian(*leaf));
  fmt::print("  aggregate key:  {}... ({} the sum of the {} signers' keys)\n",
             hex(key->subspan(1, 8)), key_ok ? "equals" : "DIFFERS FROM", signers.pubkeys.size());
  fmt::print("  aggregate sig:  {}... ({} the sum of their signatures)\n",
             hex(signature->subspan(1, 8)), signature_ok ? "equals" : "DIFFERS FROM");
  fmt::print("  digest:         {}\n", e.digest);
  return call.module == "liquidity_pool" && call.function == "update_merkle_root_state" && key_ok &&
         signature_ok && e.outcome == tolvik::testing::sui_node::Outcome::Success;
}

}  // namespace

int main(int argc, char** argv) try {
  const auto options = parse(argc, argv);
  if (!options) {
    fmt::print(stderr, "tolvik_sim: {}\n{}", options.error(), kUsage);
    return 2;
  }
  if (options->help) {
    fmt::print("{}{}", kUsage, kHelp);
    return 0;
  }
  // Every thread started from here on leaves these signals to sigwait below.
  sigset_t stop;
  sigemptyset(&stop);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stop, sig);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  std::optional<OwnDirectory> own;
  const fs::path dir = options->dir ? *options->dir : own.emplace().path();
  sim::SimulatedChain chain(Script{.epoch = 7,
                                   .slot_indexes = {10, 20, 31, 40},
                                   .quorum_not_reached = options->quorum_not_reached,
                                   .signers = options->signers},
                            dir);
  {
    std::vector<std::pair<std::string, std::string>> values(chain.keeper_env().begin(),
                                                            chain.keeper_env().end());
    write_secret_file(dir / ".env",
                      fmt::format("# The keeper's configuration for the simulated chain of "
                                  "tolvik_sim {}\n{}",
                                  ::getpid(), sim::env_file_text(values)));
  }
  fmt::print("tolvik_sim: {} signers; Orvane node {}, Sui node {}\n", options->signers,
             chain.orvane.url(), chain.sui.url());
  fmt::print("tolvik_sim: ready; configuration in {}\n", (dir / ".env").string());
  std::fflush(stdout);

  // The end of standard input stops the simulator like SIGTERM does.
  static std::atomic<bool> input_ended{false};
  std::thread([] {
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    input_ended = true;
    ::kill(::getpid(), SIGTERM);
  }).detach();
  int received = 0;
  sigwait(&stop, &received);
  if (input_ended) {
    fmt::print("tolvik_sim: standard input ended; stopping\n");
  } else {
    fmt::print("tolvik_sim: {} received; stopping\n", signal_name(received));
  }

  const auto chat = chain.chat_texts();
  fmt::print("\n--- {} chat texts received by the webhook ---\n", chat.size());
  for (const auto& text : chat) fmt::print("{}\n\n", text);
  fmt::print("--- Move call recorded by the Sui node ---\n");
  const bool ok = report_call(chain);
  std::fflush(stdout);
  return ok ? 0 : 1;
} catch (const std::exception& e) {
  fmt::print(stderr, "tolvik_sim: {}\n", e.what());
  return 2;
}
