// The service's fourteen configuration values, read once at start-up from the
// command line, each falling back to its upper-case environment variable.
//
//   tolvik <ORVANE_RPC_URL> <SOLANA_RPC_URL> ... <DISCORD_URL> [EVM_RPC_URLS]...
//
// Values are passed on unchanged (neither trimmed nor validated); an environment
// variable set to the empty text gives the empty text. Texts are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvik::config {

class Command;

// The fields are in the order of the positional arguments.
struct Config {
  std::string orvane_rpc_url;
  std::string solana_rpc_url;
  std::string svm_keeper_keypair;  // secret
  std::string sui_rpc_url;
  std::string sui_keeper_keypair;  // secret
  std::string abi_file_root_dir;
  std::string evm_bank_impl_contract_address;
  std::string evm_keeper_keypair;  // secret
  std::string sui_bank;
  std::string sui_bank_owner_cap;
  std::string sui_package_id;
  std::string sui_one_time_witness;
  std::string discord_url;  // secret
  // Every value split at each '|', empty items kept; empty when absent.
  std::vector<std::string> evm_rpc_urls;

  // The command definition, with the fourteen environment variables read now.
  [[nodiscard]] static Command command();

  // Parses the process's arguments (argv[0] names the program) and environment. Does
  // not return on a help request (help on standard output, exit status 0) or on a
  // configuration error (error text on standard error, escaped and cut as log lines
  // are, exit status 2).
  [[nodiscard]] static Config parse(int argc, char** argv);

  friend bool operator==(const Config&, const Config&) = default;
};

// One positional argument of the command.
struct Argument {
  std::string_view id;          // the field name
  std::string_view value_name;  // upper-case field name, also its environment variable
  bool required;                // arguments 1 to 13
  bool multiple;                // argument 14: every remaining value, each split at '|'
};

inline constexpr std::size_t kArgumentCount = 14;
extern const std::array<Argument, kArgumentCount> kArguments;

// Why parsing did not give a `Config`: a help request or a configuration error, with
// the text to write (standard output for help, standard error for an error).
struct Stop {
  enum class Kind : std::uint8_t { Help, Error };
  Kind kind;
  std::string text;
  [[nodiscard]] int exit_status() const noexcept { return kind == Kind::Help ? 0 : 2; }
};

// The value of an environment variable (any bytes), nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

class Command {
 public:
  // Reads the fourteen variables through `env` at once; later changes are not seen.
  [[nodiscard]] static Command with_environment(const EnvLookup& env);

  // Resolves the values: command-line values in order first, then the environment;
  // `args` are the arguments after the program name, `program` names the command in
  // usage and error texts. Texts never contain an environment value.
  [[nodiscard]] std::expected<Config, Stop> try_parse(std::string_view program,
                                                      std::span<const std::string> args) const;

  [[nodiscard]] static std::string usage(std::string_view program);
  [[nodiscard]] static std::string help(std::string_view program);

 private:
  std::array<std::optional<std::string>, kArgumentCount> env_;
};

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
[[nodiscard]] bool is_utf8(std::string_view text) noexcept;

}  // namespace tolvik::config
