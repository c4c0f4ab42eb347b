// The simulator makes the keeper's Sui side itself. Made with the Sui SDK from
// the same seed and ids, the first transaction vector holds the same key text
// and node answers, so the simulated node serves what a real one would.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sui/object_id.hpp"
#include "testing/sim/chain.hpp"

namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

json::value first_tx_case() {
  std::ifstream in(fs::path(TOLVIK_VECTORS_DIR) / "sui" / "tx.json");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  return json::parse(text).at("cases").at(0);
}

std::string object_id(json::string_view text) {
  return tolvik::sui::ObjectId::parse(text).value().to_string();
}

TEST(KeeperSui, MatchesWhatTheSuiSdkMadeFromTheSameSeed) {
  const auto vector = first_tx_case();
  const auto& config = vector.at("config");
  const auto& node = vector.at("node");
  const auto k = tolvik::testing::sim::keeper_sui();

  EXPECT_EQ(k.keeper_keypair, config.at("sui_keeper_keypair").as_string());
  EXPECT_EQ(k.one_time_witness, config.at("sui_one_time_witness").as_string());
  for (const auto& [mine, theirs] : {std::pair{k.package_id, "sui_package_id"},
                                     std::pair{k.bank, "sui_bank"},
                                     std::pair{k.bank_owner_cap, "sui_bank_owner_cap"}}) {
    EXPECT_EQ(object_id(mine), object_id(config.at(theirs).as_string())) << theirs;
  }

  EXPECT_EQ(k.node.function, node.at("sui_getNormalizedMoveFunction"));
  EXPECT_EQ(k.node.gas_price, std::stoull(std::string(node.at("suix_getReferenceGasPrice").as_string())));
  ASSERT_EQ(k.node.coin_pages.size(), 1u);
  EXPECT_EQ(k.node.coin_pages[0], node.at("suix_getCoins"));
  // The owner cap is the keeper's; the bank is shared.
  const auto& objects = node.at("sui_multiGetObjects").as_array();
  ASSERT_EQ(k.node.objects.size(), objects.size());
  for (const auto& o : objects) {
    const auto id = object_id(o.at("data").at("objectId").as_string());
    ASSERT_TRUE(k.node.objects.contains(id)) << id;
    EXPECT_EQ(k.node.objects.at(id), o) << id;
  }
}

}  // namespace
