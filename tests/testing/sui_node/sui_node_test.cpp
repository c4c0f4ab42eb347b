// The simulated node verifies what it is sent instead of trusting it.
#include "testing/sui_node/sui_node.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/sui/json_rpc_client.hpp"
#include "platform/sui/json_rpc_reader.hpp"
#include "platform/sui/move_call_builder.hpp"
#include "testing/run.hpp"

namespace tolvik::testing::sui_node {
namespace {

namespace json = boost::json;
using tolvik::testing::run;

// Reads the whole vector file and returns case i.
json::value vector_case(std::size_t i) {
  std::ifstream in(std::string(TOLVIK_VECTORS_DIR) + "/sui/tx.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return json::parse(ss.str()).at("cases").at(i);
}

// Builds the update_merkle_root_state call from the case's derived values. The gas price is taken
// from the case's reference-price answer, so it matches what the simulated node checks.
sui::MoveCallRequest request_for(const json::value& c) {
  const auto& d = c.at("derived");
  sui::MoveCallRequest r;
  r.sender = sui::ObjectId::parse(d.at("sender").as_string()).value();
  r.package = sui::ObjectId::parse(d.at("package_id").as_string()).value();
  r.module = "liquidity_pool";
  r.function = "update_merkle_root_state";
  r.type_arguments = {std::string(d.at("type_argument").as_string())};
  for (const auto& a : d.at("call_arguments_json").as_array()) {
    r.arguments.push_back(sui::SuiJsonValue::make(a).value());
  }
  r.gas_budget = 1000000;
  r.gas_price = sui::json_rpc::read_u64(c.at("node").at("suix_getReferenceGasPrice")).value();
  return r;
}

// Each row changes one thing and expects the node's exact refusal text, which is recorded once
// with nothing executed. change_tx runs before signing, so the signature still covers the changed
// transaction. change_params runs after signing, so it changes what was signed.
TEST(SuiNode, RefusesTransactionsThatDoNotHoldUp) {
  const auto c = vector_case(0);
  const auto key =
      sui::KeyPair::from_sui_private_key(c.at("config").at("sui_keeper_keypair").as_string())
          .value();
  // The second secret of the vectors: another address.
  const auto stranger =
      sui::KeyPair::from_sui_private_key(
          "suiprivkey1qrllal0ul0a0n78h7m6lfulj78cwlmhdan47460gulnwte8ruts7qpwd73a")
          .value();
  struct Row {
    const char* what;
    std::function<void(sui::TransactionData&)> change_tx;
    const sui::KeyPair* signer;
    std::function<void(json::array&)> change_params;
    std::string reason;
  };
  const auto none_tx = [](sui::TransactionData&) {};
  const auto none_params = [](json::array&) {};
  const Row rows[] = {
      {"signed by another key", none_tx, &stranger, none_params, "signature is not the sender's"},
      {"bytes changed after signing", none_tx, &key,
       [](json::array& p) {
         auto bytes = sui::from_base64(p[0].as_string()).value();
         // Flips the lowest bit of one byte near the end of the signed bytes, so the signature no
         // longer matches.
         bytes[bytes.size() - 9] ^= 1;  // the budget
         p[0] = sui::to_base64(bytes);
       },
       "signature does not verify"},
      {"stale owned object",
       [](sui::TransactionData& tx) {
         // The first input's owned object is sent at one version below the node's.
         std::get<sui::ImmOrOwnedObject>(std::get<sui::ObjectArg>(tx.inputs[0])).ref.version -= 1;
       },
       &key, none_params,
       "object 0x00000000000000000000000000000000000000000000000000000000000007c1 is not available "
       "at that version"},
      {"wrong initial shared version",
       [](sui::TransactionData& tx) {
         // The second input's shared object is given an initial version the node does not have.
         std::get<sui::SharedObject>(std::get<sui::ObjectArg>(tx.inputs[1]))
             .initial_shared_version = 1;
       },
       &key, none_params,
       "object 0xb0b3b6b9bcbfc2c5c8cbced1d4d7dadde0e3e6e9eceff2f5f8fbfe0104070a0d is not shared at "
       "that initial version"},
      {"gas price not the reference", [](sui::TransactionData& tx) { tx.gas.price = 751; }, &key,
       none_params, "gas price 751 is not the reference gas price 750"},
      {"unknown gas coin", [](sui::TransactionData& tx) { tx.gas.payment[0].version += 1; }, &key,
       none_params,
       "gas payment 0x14212e3b4855626f7c8996a3b0bdcad7e4f1fe0b1825323f4c596673808d9aa7 is not a "
       "coin "
       "able to pay the budget"},
      {"other request type", none_tx, &key, [](json::array& p) { p[3] = "WaitForLocalExecution"; },
       "unexpected request type"},
      {"an option missing", none_tx, &key,
       [](json::array& p) { p[2].as_object().erase("showRawEffects"); },
       "unexpected response options"},
      {"trailing byte", none_tx, &key,
       [](json::array& p) {
         // The transaction decodes to 701 bytes, at positions 0 to 700, so the extra zero sits at
         // byte 701 as the message says.
         auto bytes = sui::from_base64(p[0].as_string()).value();
         bytes.push_back(0);
         p[0] = sui::to_base64(bytes);
       },
       "transaction bytes do not decode: trailing bytes at byte 701"},
  };
  // A fresh node, client and io_context per row keep the refused and executed lists to that row
  // alone.
  for (const auto& row : rows) {
    boost::asio::io_context io;
    SuiNode node(SuiNode::from_vector_node(c.at("node")));
    auto client = run(io, sui::JsonRpcClient::connect(node.url())).value();
    auto tx = run(io, sui::build_move_call(*client, request_for(c))).value();
    row.change_tx(tx);
    const auto bytes = sui::to_bcs(tx);
    auto params =
        sui::json_rpc::execute_params(bytes, {sui::serialized_signature(*row.signer, bytes)});
    row.change_params(params);
    // The raw call sends the changed params as they are; the client's execute_transaction helper
    // would build its own params.
    const auto answer = run(io, client->call("sui_executeTransactionBlock", params));
    ASSERT_FALSE(answer) << row.what;
    EXPECT_EQ(answer.error().display(),
              "RPC error -32002 from sui_executeTransactionBlock: " + row.reason)
        << row.what;
    // The node records the refusal reason it also returned in the RPC error.
    EXPECT_EQ(node.refused(), std::vector<std::string>{row.reason}) << row.what;
    EXPECT_TRUE(node.executed().empty()) << row.what;
  }
}

// Case 3 is accepted. Its digest and its BCS encoding, re-encoded from what the node recorded,
// must equal the vector's expected values.
TEST(SuiNode, RecordsTheMoveCallOfAnAcceptedTransaction) {
  const auto c = vector_case(3);
  boost::asio::io_context io;
  SuiNode node(SuiNode::from_vector_node(c.at("node")));
  auto client = run(io, sui::JsonRpcClient::connect(node.url())).value();
  // The simulated node announces its own version in the discovery answer.
  EXPECT_EQ(client->node_version(), "1.99.0-simulated");
  const auto key =
      sui::KeyPair::from_sui_private_key(c.at("config").at("sui_keeper_keypair").as_string())
          .value();
  const auto tx = run(io, sui::build_move_call(*client, request_for(c))).value();
  const auto bytes = sui::to_bcs(tx);
  const auto answer =
      run(io, client->execute_transaction(bytes, {sui::serialized_signature(key, bytes)}));
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_EQ(answer->status, "success");
  EXPECT_EQ(sui::to_base58(answer->digest), c.at("expected").at("tx_digest_base58").as_string());

  const auto executed = node.executed();
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].tx, tx);
  EXPECT_EQ(executed[0].scheme, sui::SignatureScheme::Ed25519);
  EXPECT_EQ(sui::to_hex(sui::to_bcs(executed[0].tx)),
            c.at("expected").at("tx_bcs_hex").as_string());
}

// Two scripted pages: the node marks the first as having a next page and hands out a cursor of its
// own, which the client passes back to get the second.
TEST(SuiNode, PagesCoinsWithItsOwnCursors) {
  Scenario s;
  const auto page = [](const char* balance) {
    return json::value(json::object{
        {"data",
         json::array{json::object{{"coinObjectId", "0x5"},
                                  {"version", "1"},
                                  {"digest", "2HdRQRruRvigprFvoCWnfBehKyfZc9mg6XhNxvZ2nvhD"},
                                  {"balance", balance}}}}});
  };
  s.coin_pages = {page("1"), page("2")};
  SuiNode node(s);
  boost::asio::io_context io;
  auto client = run(io, sui::JsonRpcClient::connect(node.url())).value();
  const auto owner = sui::ObjectId::parse("0x1").value();
  const auto first = run(io, client->coins(owner, "0x2::sui::SUI", std::nullopt)).value();
  ASSERT_TRUE(first.has_next_page);
  EXPECT_EQ(first.data.at(0).balance, 1u);
  const auto second = run(io, client->coins(owner, "0x2::sui::SUI", first.next_cursor)).value();
  EXPECT_FALSE(second.has_next_page);
  EXPECT_EQ(second.data.at(0).balance, 2u);
  // Index 2 is the second coins call, after the connect and the first page. Its third parameter
  // must be the cursor the node gave.
  EXPECT_EQ(node.calls().at(2).params.at(2), json::value(*first.next_cursor));
}

}  // namespace
}  // namespace tolvik::testing::sui_node
