#include "testing/sim/chain.hpp"

#include <boost/json/parse.hpp>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tolvik::testing::sim {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

json::value sui_case() {
  const auto path = fs::path(TOLVIK_VECTORS_DIR) / "sui" / "tx.json";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  return json::parse(text).at("cases").at(0);
}

std::string config_text(const json::value& c, const char* key) {
  return std::string(c.at("config").at(key).as_string());
}

}  // namespace

SimulatedChain::SimulatedChain(orvane_node::Script script, fs::path directory)
    : orvane(std::move(script)),
      sui(sui_node::SuiNode::from_vector_node(sui_case().at("node"))),
      directory_(std::move(directory)) {
  webhook.set_handler([](const test_http::Request&) {
    test_http::Reply r;
    r.status = 204;
    return r;
  });
  fs::create_directories(directory_ / "abi");
  fs::copy_file(fs::path(TOLVIK_VECTORS_DIR) / "evm" / "abi" / "ERC20.json",
                directory_ / "abi" / "bank_impl.json", fs::copy_options::overwrite_existing);

  const auto c = sui_case();
  env_ = {
      {"ORVANE_RPC_URL", orvane.url()},
      {"SOLANA_RPC_URL", "http://127.0.0.1:9/"},
      {"SVM_KEEPER_KEYPAIR", kSvmKey},
      {"SUI_RPC_URL", sui.url()},
      {"SUI_KEEPER_KEYPAIR", config_text(c, "sui_keeper_keypair")},
      {"ABI_FILE_ROOT_DIR", (directory_ / "abi").string()},
      {"EVM_BANK_IMPL_CONTRACT_ADDRESS", "0x5FbDB2315678afecb367f032d93F642f64180aa3"},
      {"EVM_KEEPER_KEYPAIR", kEvmKey},
      {"SUI_BANK", config_text(c, "sui_bank")},
      {"SUI_BANK_OWNER_CAP", config_text(c, "sui_bank_owner_cap")},
      {"SUI_PACKAGE_ID", config_text(c, "sui_package_id")},
      {"SUI_ONE_TIME_WITNESS", config_text(c, "sui_one_time_witness")},
      {"DISCORD_URL", webhook.url(kWebhookPath)},
      {"EVM_RPC_URLS", "1;http://127.0.0.1:9/eth|137;http://127.0.0.1:9/polygon"},
      {"TOLVIK_LOG", "info"},
      {"NO_COLOR", "1"},
  };
}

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
