/*
 * Parses the command line and the environment into a Config. It has thirteen required text values,
 * each taken from its positional slot or else its environment variable, then a list of EVM RPC
 * URLs split on '|'. kArguments fixes the slot order, variable names and help text, and
 * kTextFields maps the first thirteen slots onto Config members in that order. try_parse turns the
 * arguments into a Config or a Stop carrying help or an error, and parse prints that Stop and
 * exits.
 */
#include "src/config.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/debug.hpp"
#include "platform/log/log.hpp"

namespace tolvik::config {

// Only the last entry is optional and repeated; the code treats the final slot as the list, so it
// must stay last, and the others must match kTextFields' order.
const std::array<Argument, kArgumentCount> kArguments = {{
    {"orvane_rpc_url", "ORVANE_RPC_URL", true, false},
    {"solana_rpc_url", "SOLANA_RPC_URL", true, false},
    {"svm_keeper_keypair", "SVM_KEEPER_KEYPAIR", true, false},
    {"sui_rpc_url", "SUI_RPC_URL", true, false},
    {"sui_keeper_keypair", "SUI_KEEPER_KEYPAIR", true, false},
    {"abi_file_root_dir", "ABI_FILE_ROOT_DIR", true, false},
    {"evm_bank_impl_contract_address", "EVM_BANK_IMPL_CONTRACT_ADDRESS", true, false},
    {"evm_keeper_keypair", "EVM_KEEPER_KEYPAIR", true, false},
    {"sui_bank", "SUI_BANK", true, false},
    {"sui_bank_owner_cap", "SUI_BANK_OWNER_CAP", true, false},
    {"sui_package_id", "SUI_PACKAGE_ID", true, false},
    {"sui_one_time_witness", "SUI_ONE_TIME_WITNESS", true, false},
    {"discord_url", "DISCORD_URL", true, false},
    {"evm_rpc_urls", "EVM_RPC_URLS", false, true},
}};

namespace {

// Thirteen: every slot but the trailing list.
constexpr std::size_t kRequired = kArgumentCount - 1;

// The text fields in argument order.
constexpr std::array<std::string Config::*, kRequired> kTextFields = {
    &Config::orvane_rpc_url,
    &Config::solana_rpc_url,
    &Config::svm_keeper_keypair,
    &Config::sui_rpc_url,
    &Config::sui_keeper_keypair,
    &Config::abi_file_root_dir,
    &Config::evm_bank_impl_contract_address,
    &Config::evm_keeper_keypair,
    &Config::sui_bank,
    &Config::sui_bank_owner_cap,
    &Config::sui_package_id,
    &Config::sui_one_time_witness,
    &Config::discord_url,
};

std::string placeholder(const Argument& a) {
  // Required slots show as <NAME> and the list as [NAME]..., e.g. <DISCORD_URL> and
  // [EVM_RPC_URLS]....
  return a.required ? fmt::format("<{}>", a.value_name) : fmt::format("[{}]...", a.value_name);
}

// Splits on every '|' and keeps empty pieces: "a|b" gives a and b, "a|" gives a and an empty item,
// and an empty value gives one empty item.
void split_items(std::string_view value, std::vector<std::string>& out) {
  while (true) {
    const auto bar = value.find('|');
    out.emplace_back(value.substr(0, bar));
    if (bar == std::string_view::npos) return;
    value.remove_prefix(bar + 1);
  }
}

Stop error(std::string_view program, std::string_view message) {
  return Stop{Stop::Kind::Error,
              fmt::format("error: {}\n\n{}\nFor more information, try '--help'.\n", message,
                          Command::usage(program))};
}

}  // namespace

// Accepts only well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates
// and nothing above U+10FFFF. For E0 80 80, the lead byte E0 raises the second byte's floor to A0,
// so 80 is rejected.
bool is_utf8(std::string_view text) noexcept {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      if (b == 0xE0) lo = 0xA0;  // overlong
      if (b == 0xED) hi = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;  // overlong
      if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // Checks that the whole sequence fits before reading any byte past the lead.
    if (i + len > n) return false;
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if (b1 < lo || b1 > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      const auto bk = static_cast<unsigned char>(text[i + k]);
      if (bk < 0x80 || bk > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

Command Command::with_environment(const EnvLookup& env) {
  Command c;
  // Reads every variable once, the list's included, so try_parse never touches the real
  // environment and tests can pass any lookup.
  for (std::size_t i = 0; i < kArgumentCount; ++i) c.env_[i] = env(kArguments[i].value_name);
  return c;
}

std::string Command::usage(std::string_view program) {
  std::string out = fmt::format("Usage: {}", program);
  for (const auto& a : kArguments) out.append(" ").append(placeholder(a));
  out += '\n';
  return out;
}

std::string Command::help(std::string_view program) {
  std::size_t width = 0;
  // Pads placeholders to the longest one so the [env: ...] column lines up.
  for (const auto& a : kArguments) width = std::max(width, placeholder(a).size());
  std::string out = usage(program) + "\nArguments:\n";
  for (const auto& a : kArguments) {
    out += fmt::format("  {:<{}}  [env: {}]\n", placeholder(a), width, a.value_name);
  }
  out += "\nOptions:\n  -h, --help  Print help\n";
  return out;
}

std::expected<Config, Stop> Command::try_parse(std::string_view program,
                                               std::span<const std::string> args) const {
  std::vector<std::string_view> positional;
  for (const auto& arg : args) {
    // Arguments are checked in order, so an earlier bad one wins, and help is honoured only if
    // nothing before it failed; any other argument led by a dash, a lone '-' included, is an
    // error.
    if (!is_utf8(arg))
      return std::unexpected(error(program, "invalid UTF-8 was detected in one or more arguments"));
    if (arg == "-h" || arg == "--help")
      return std::unexpected(Stop{Stop::Kind::Help, help(program)});
    if (arg.starts_with('-')) {
      return std::unexpected(
          error(program, fmt::format("unexpected argument '{}' found", debug::escaped(arg))));
    }
    positional.push_back(arg);
  }

  Config c;
  std::vector<std::string_view> missing;
  for (std::size_t i = 0; i < kRequired; ++i) {
    if (i < positional.size()) {
      // A positional value wins over its variable, and a variable's UTF-8 is checked only when
      // that variable is used.
      c.*kTextFields[i] = std::string(positional[i]);
    } else if (env_[i]) {
      if (!is_utf8(*env_[i])) {
        return std::unexpected(error(
            program, fmt::format("invalid UTF-8 was detected in {}", kArguments[i].value_name)));
      }
      c.*kTextFields[i] = *env_[i];
    } else {
      // Missing names are collected and reported together, but only after every other check, so
      // invalid UTF-8 in a variable is reported first.
      missing.push_back(kArguments[i].value_name);
    }
  }

  // Every value after the thirteenth belongs to the list; they replace the environment's.
  if (positional.size() > kRequired) {
    for (std::size_t i = kRequired; i < positional.size(); ++i)
      split_items(positional[i], c.evm_rpc_urls);
  } else if (const auto& env = env_[kRequired]) {
    if (!is_utf8(*env)) {
      return std::unexpected(error(program, fmt::format("invalid UTF-8 was detected in {}",
                                                        kArguments[kRequired].value_name)));
    }
    split_items(*env, c.evm_rpc_urls);
  }

  if (!missing.empty()) {
    std::string message = "the following required arguments were not provided:";
    for (const auto name : missing) message += fmt::format("\n  <{}>", name);
    return std::unexpected(error(program, message));
  }
  return c;
}

Command Config::command() {
  return Command::with_environment([](std::string_view name) -> std::optional<std::string> {
    const char* v = std::getenv(std::string(name).c_str());
    return v ? std::optional<std::string>(v) : std::nullopt;
  });
}

Config Config::parse(int argc, char** argv) {
  std::string program =
      argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "";
  // An empty or absent argv[0] falls back to tolvik in the usage text.
  if (program.empty()) program = "tolvik";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  auto parsed = command().try_parse(program, args);
  if (parsed) return std::move(*parsed);
  const Stop& stop = parsed.error();
  if (stop.kind == Stop::Kind::Help) {
    std::fputs(stop.text.c_str(), stdout);
  } else {
    std::string_view text = stop.text;
    // Drops the message's final newline before handing it to the diagnostic writer.
    if (text.ends_with('\n')) text.remove_suffix(1);
    log::write_diagnostic(text);
  }
  // Never returns: help and errors both end the process with the Stop's own status.
  std::exit(stop.exit_status());
}

}  // namespace tolvik::config
