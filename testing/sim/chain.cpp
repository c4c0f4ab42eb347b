/*
 * Assembles fixed fixtures for the keeper's simulated peers. keeper_sui derives the Sui keeper key
 * from a constant seed and fills the Sui node scenario with the Move function, the owner cap, the
 * shared bank and one page of gas coins. The SimulatedChain constructor starts from that scenario,
 * makes the webhook answer 204, writes the ABI file and builds the environment map. keeper_sui
 * depends only on constants, so both calls in the constructor give equal values. chat_texts reads
 * back the webhook's requests, and env_file_text renders name-value pairs as .env lines.
 */
#include "testing/sim/chain.hpp"

#include <array>
#include <boost/json/parse.hpp>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <string_view>

#include "platform/bech32/bech32.hpp"
#include "platform/sui/keys.hpp"
#include "platform/sui/object_id.hpp"

namespace tolvik::testing::sim {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// The Sui keeper key: Ed25519 from the seed 01 02 ... 20.
std::array<std::uint8_t, 32> keeper_seed() {
  std::array<std::uint8_t, 32> seed{};
  std::iota(seed.begin(), seed.end(), std::uint8_t{1});
  return seed;
}

// Object ids, one of them in short form. Where these texts serve as map keys or configuration
// values, most go through full_id, so one id always gets the same spelling; kPackage and kGasCoin
// are used as written.
constexpr const char* kPackage = "0x0b212a333c454e576069727b848d969fa8b1bac3ccd5dee7f0f9020b141d262f";
constexpr const char* kBank = "0xb0b3b6b9bcbfc2c5c8cbced1d4d7dadde0e3e6e9eceff2f5f8fbfe0104070a0d";
constexpr const char* kBankOwnerCap = "0x7c1";
constexpr const char* kGasCoin = "0x14212e3b4855626f7c8996a3b0bdcad7e4f1fe0b1825323f4c596673808d9aa7";

// The Move function as a node describes it (sui_getNormalizedMoveFunction); {0}
// is the package address without leading zeros, as nodes write it.
constexpr std::string_view kMoveFunction = R"({
  "visibility": "Public", "isEntry": true, "typeParameters": [{"abilities": ["Drop"]}],
  "parameters": [
    {"Reference": {"Struct": {"address": "{0}", "module": "liquidity_pool", "name": "BankOwnerCap", "typeArguments": []}}},
    {"MutableReference": {"Struct": {"address": "{0}", "module": "liquidity_pool", "name": "Bank", "typeArguments": [{"TypeParameter": 0}]}}},
    "U64", {"Vector": "U8"}, "U32", {"Vector": {"Vector": "U8"}}, {"Vector": "U8"}, {"Vector": "U8"}, "U8",
    {"MutableReference": {"Struct": {"address": "0x2", "module": "tx_context", "name": "TxContext", "typeArguments": []}}}
  ],
  "return": []
})";

// The bank contract's ABI for the EVM writer, which only checks that it is one: ERC-20's interface.
constexpr std::string_view kBankAbi = R"([
  {"type": "function", "name": "name", "stateMutability": "view", "inputs": [], "outputs": [{"name": "", "type": "string"}]},
  {"type": "function", "name": "symbol", "stateMutability": "view", "inputs": [], "outputs": [{"name": "", "type": "string"}]},
  {"type": "function", "name": "decimals", "stateMutability": "view", "inputs": [], "outputs": [{"name": "", "type": "uint8"}]},
  {"type": "function", "name": "totalSupply", "stateMutability": "view", "inputs": [], "outputs": [{"name": "", "type": "uint256"}]},
  {"type": "function", "name": "balanceOf", "stateMutability": "view", "inputs": [{"name": "account", "type": "address"}], "outputs": [{"name": "", "type": "uint256"}]},
  {"type": "function", "name": "allowance", "stateMutability": "view", "inputs": [{"name": "owner", "type": "address"}, {"name": "spender", "type": "address"}], "outputs": [{"name": "", "type": "uint256"}]},
  {"type": "function", "name": "approve", "stateMutability": "nonpayable", "inputs": [{"name": "spender", "type": "address"}, {"name": "value", "type": "uint256"}], "outputs": [{"name": "", "type": "bool"}]},
  {"type": "function", "name": "transfer", "stateMutability": "nonpayable", "inputs": [{"name": "to", "type": "address"}, {"name": "value", "type": "uint256"}], "outputs": [{"name": "", "type": "bool"}]},
  {"type": "function", "name": "transferFrom", "stateMutability": "nonpayable", "inputs": [{"name": "from", "type": "address"}, {"name": "to", "type": "address"}, {"name": "value", "type": "uint256"}], "outputs": [{"name": "", "type": "bool"}]},
  {"type": "event", "name": "Transfer", "anonymous": false, "inputs": [{"name": "from", "type": "address", "indexed": true}, {"name": "to", "type": "address", "indexed": true}, {"name": "value", "type": "uint256", "indexed": false}]},
  {"type": "event", "name": "Approval", "anonymous": false, "inputs": [{"name": "owner", "type": "address", "indexed": true}, {"name": "spender", "type": "address", "indexed": true}, {"name": "value", "type": "uint256", "indexed": false}]}
]
)";

// value() throws when the text does not parse; every caller passes one of the constants above.
std::string full_id(const char* text) { return sui::ObjectId::parse(text).value().to_string(); }

}  // namespace

KeeperSui keeper_sui() {
  const auto seed = keeper_seed();
  const auto key = sui::KeyPair::from_secret(sui::SignatureScheme::Ed25519, seed).value();
  // The bech32 payload is the scheme byte followed by the 32 seed bytes.
  std::vector<std::uint8_t> payload{static_cast<std::uint8_t>(sui::SignatureScheme::Ed25519)};
  payload.insert(payload.end(), seed.begin(), seed.end());
  const std::string owner = key.address().to_string();

  // substr(2) drops the "0x" and erase drops leading zeros. An id 0x00ab..., for example, appears
  // in the function text as 0xab....
  std::string package_address = full_id(kPackage).substr(2);
  package_address.erase(0, package_address.find_first_not_of('0'));
  std::string function(kMoveFunction);
  // The next search starts at the replacement, which holds no "{0}", so every placeholder is
  // replaced exactly once.
  for (auto at = function.find("{0}"); at != std::string::npos; at = function.find("{0}", at))
    function.replace(at, 3, "0x" + package_address);

  KeeperSui k;
  k.keeper_keypair = bech32::encode("suiprivkey", payload);
  k.package_id = kPackage;
  k.bank = full_id(kBank);
  k.bank_owner_cap = full_id(kBankOwnerCap);
  k.one_time_witness = "LIQUIDITY_POOL";
  // json::parse throws on malformed text, so a broken template fails when keeper_sui runs.
  k.node.function = json::parse(function);
  // The owner cap is owned by the keeper key's address, so the keeper can pass it as an owned
  // object. The bank below is shared.
  k.node.objects[full_id(kBankOwnerCap)] = json::object{
      {"data", {{"objectId", full_id(kBankOwnerCap)},
                {"version", "17"},
                {"digest", "29fhXgCBk3tW4DD51VdctfkfFKrG2yaGUxHt4bXZwpah"},
                {"owner", {{"AddressOwner", owner}}}}}};
  k.node.objects[full_id(kBank)] = json::object{
      {"data", {{"objectId", full_id(kBank)},
                {"version", "4242"},
                {"digest", "2Dcn51qsTfkAKR6YB51sUjcYtZugmJXe2hw2AjR6Bvdr"},
                {"owner", {{"Shared", {{"initial_shared_version", 311}}}}}}}};
  // A single page with hasNextPage false, so a reader that follows pages stops after it. The
  // balance is a decimal string.
  k.node.coin_pages.push_back(json::object{
      {"data", json::array{json::object{
                   {"coinType", "0x2::sui::SUI"},
                   {"coinObjectId", kGasCoin},
                   {"version", "90001"},
                   {"digest", "2HdRQRruRvigprFvoCWnfBehKyfZc9mg6XhNxvZ2nvhD"},
                   {"balance", "5000000000"},
                   {"previousTransaction", "2RZMt9LwzUzSUNfprdLSUF33gS2Y3EJL3jqN6g6a9oP1"}}}},
      {"nextCursor", kGasCoin},
      {"hasNextPage", false}});
  k.node.gas_price = 750;
  return k;
}

void write_bank_abi(const fs::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << kBankAbi;
  // Checking the flush makes a failed open or write throw, instead of silently leaving a missing
  // or partial file.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// Members initialise in declaration order (orvane, sui, webhook, directory_, env_). The peers
// therefore exist before the body reads their urls.
SimulatedChain::SimulatedChain(orvane_node::Script script, fs::path directory)
    : orvane(std::move(script)), sui(keeper_sui().node), directory_(std::move(directory)) {
  // Every post gets 204 and no body; chat_texts reads the recorded requests back.
  webhook.set_handler([](const test_http::Request&) {
    test_http::Reply r;
    r.status = 204;
    return r;
  });
  fs::create_directories(directory_ / "abi");
  write_bank_abi(directory_ / "abi" / "bank_impl.json");

  const auto keeper = keeper_sui();
  // Nothing in this file listens on port 9, so the Solana and EVM urls point at no peer.
  // EVM_RPC_URLS separates entries with '|', and each entry is a chain id and a url joined by ';'.
  env_ = {
      {"ORVANE_RPC_URL", orvane.url()},
      {"SOLANA_RPC_URL", "http://127.0.0.1:9/"},
      {"SVM_KEEPER_KEYPAIR", kSvmKey},
      {"SUI_RPC_URL", sui.url()},
      {"SUI_KEEPER_KEYPAIR", keeper.keeper_keypair},
      {"ABI_FILE_ROOT_DIR", (directory_ / "abi").string()},
      {"EVM_BANK_IMPL_CONTRACT_ADDRESS", "0x5FbDB2315678afecb367f032d93F642f64180aa3"},
      {"EVM_KEEPER_KEYPAIR", kEvmKey},
      {"SUI_BANK", keeper.bank},
      {"SUI_BANK_OWNER_CAP", keeper.bank_owner_cap},
      {"SUI_PACKAGE_ID", keeper.package_id},
      {"SUI_ONE_TIME_WITNESS", keeper.one_time_witness},
      {"DISCORD_URL", webhook.url(kWebhookPath)},
      {"EVM_RPC_URLS", "1;http://127.0.0.1:9/eth|137;http://127.0.0.1:9/polygon"},
      {"TOLVIK_LOG", "info"},
      {"NO_COLOR", "1"},
  };
}

// Parsing with an error_code does not throw. A body that fails to parse, is not an object, or
// whose content is not a string is returned raw.
std::vector<std::string> SimulatedChain::chat_texts() const {
  std::vector<std::string> out;
  for (const auto& r : webhook.requests()) {
    boost::system::error_code ec;
    const auto body = json::parse(r.body, ec);
    const auto* content =
        (!ec && body.is_object()) ? body.as_object().if_contains("content") : nullptr;
    out.push_back(content && content->is_string() ? std::string(content->get_string()) : r.body);
  }
  return out;
}

std::string env_file_text(const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out;
  for (const auto& [name, value] : values) {
    out += name;
    out += '=';
    if (value.find_first_of("'\n") == std::string::npos) {
      out += '\'' + value + '\'';
    } else {
      out += '"';
      for (const char ch : value) {
        if (ch == '\n') {
          out += "\\n";
          continue;
        }
        if (ch == '"' || ch == '\\' || ch == '$') out += '\\';
        out += ch;
      }
      out += '"';
    }
    out += '\n';
  }
  return out;
}

}  // namespace tolvik::testing::sim
