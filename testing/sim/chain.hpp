// The keeper's three peers on 127.0.0.1, wired together: a simulated Orvane
// node, a simulated Sui node holding the keeper's bank, owner cap and gas coin,
// and a webhook that records every post. It also writes the ABI directory the
// keeper needs and gives the fourteen configuration values that point the
// keeper at these peers. Everything is made here, from fixed values: nothing
// is read from disk. Used by the end-to-end tests, the demo simulator and the
// epoch latency benchmark.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testing/http/server.hpp"
#include "testing/orvane_node/orvane_node.hpp"
#include "testing/sui_node/sui_node.hpp"

namespace tolvik::testing::sim {

// Keeper keys of the chains the keeper only constructs writers for.
inline constexpr const char* kEvmKey =
    "0000000000000000000000000000000000000000000000000000000000000001";
inline constexpr const char* kSvmKey =
    "4wBqpZM9xaSheZzJSMawUKKwhdpChKbZ5eu5ky4Vigw9UiVJ8fGbFCBEXbRgoosMBDWXSCbR8Zt1g4xN2MCJfQHj";
// The webhook's path: its last two segments are the secret part of a Discord URL.
inline constexpr const char* kWebhookPath = "/api/webhooks/4242/s3cr3t-w3bh00k-t0k3n";

// The keeper's Sui side: its key (Ed25519 from the seed 01 02 ... 20), the
// object ids it is configured with and the node's view of them (the Move
// function, the owner cap and a gas coin owned by the key's address, the
// shared bank, the reference gas price).
struct KeeperSui {
  std::string keeper_keypair;  // suiprivkey1...
  std::string package_id;
  std::string bank;
  std::string bank_owner_cap;
  std::string one_time_witness;
  sui_node::Scenario node;
};
[[nodiscard]] KeeperSui keeper_sui();

// Writes an ERC-20 ABI (a bare JSON array) to `file`; throws when it cannot.
void write_bank_abi(const std::filesystem::path& file);

class SimulatedChain {
 public:
  // Starts the three peers and writes `directory`/abi/bank_impl.json
  // (creating `directory`). Throws when the directory cannot be written.
  SimulatedChain(orvane_node::Script script, std::filesystem::path directory);

  // The fourteen configuration values (and TOLVIK_LOG=info, NO_COLOR=1), by
  // environment variable name.
  [[nodiscard]] const std::map<std::string, std::string>& keeper_env() const noexcept {
    return env_;
  }
  [[nodiscard]] const std::filesystem::path& directory() const noexcept { return directory_; }

  // The "content" of every post the webhook received, in order; a post that is
  // not a JSON object with a text "content" gives the raw body.
  [[nodiscard]] std::vector<std::string> chat_texts() const;

  orvane_node::OrvaneNode orvane;
  sui_node::SuiNode sui;
  test_http::Server webhook;

 private:
  std::filesystem::path directory_;
  std::map<std::string, std::string> env_;
};

// The values as `.env` lines, each `NAME='value'` (single quotes: taken
// literally). A value holding a single quote or a line break is written in
// double quotes with its specials escaped.
[[nodiscard]] std::string env_file_text(
    const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace tolvik::testing::sim
