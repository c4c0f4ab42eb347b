/*
 * Tests build_move_call against the tx.json vectors, with FakeClient serving canned node answers
 * and run driving the coroutine to its result. request_for turns a vector case into a
 * MoveCallRequest with a fixed module, function and gas budget. Each test then edits the request
 * or the canned node JSON and checks the transaction's BCS, inputs and gas payment, or the error
 * text and how many node calls came before the failure. Node calls go in a fixed order: function
 * signature, then objects, then coins. SuiJsonValue and pure_bcs are also checked alone.
 */
#include "testing/run.hpp"
#include "platform/sui/move_call_builder.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <deque>

#include "platform/sui/json_rpc_reader.hpp"
#include "tests/platform/sui/fake_client.hpp"
#include "tests/platform/sui/vectors.hpp"

namespace tolvik::sui {
namespace {

namespace json = boost::json;
using testing::FakeClient;
using testing::str;

using tolvik::testing::run;

// The function is fixed to liquidity_pool::update_merkle_root_state. The values come from the
// case's "derived" member, and value() throws on any the parsers refuse.
MoveCallRequest request_for(const json::value& c) {
  const auto& d = c.at("derived");
  MoveCallRequest r;
  r.sender = ObjectId::parse(d.at("sender").as_string()).value();
  r.package = ObjectId::parse(d.at("package_id").as_string()).value();
  r.module = "liquidity_pool";
  r.function = "update_merkle_root_state";
  r.type_arguments = {str(d.at("type_argument"))};
  for (const auto& a : d.at("call_arguments_json").as_array()) {
    r.arguments.push_back(SuiJsonValue::make(a).value());
  }
  r.gas_budget = 1000000;
  // The gas price is read from the canned answer, not asked of the client, so
  // suix_getReferenceGasPrice never appears among the node calls.
  r.gas_price = json_rpc::read_u64(c.at("node").at("suix_getReferenceGasPrice")).value();
  return r;
}

// Loaded once into a function-local static and shared by every test that picks a case by index.
// at(i) throws when the case is missing.
const json::value& vector_case(std::size_t i) {
  static const auto v = testing::load_vectors("tx.json");
  return v.at("cases").at(i);
}

TEST(SuiMoveCallBuilder, BuildsEveryVectorCaseFromTheCannedNodeAnswers) {
  const auto v = testing::load_vectors("tx.json");
  for (const auto& c : v.at("cases").as_array()) {
    SCOPED_TRACE(str(c.at("name")));
    FakeClient node(c.at("node"));
    // run waits for the coroutine to finish and returns its expected result.
    const auto tx = run(build_move_call(node, request_for(c)));
    ASSERT_TRUE(tx) << tx.error().display();
    const auto bytes = to_bcs(*tx);
    EXPECT_EQ(to_hex(bytes), c.at("expected").at("tx_bcs_hex").as_string());

    const auto key =
        KeyPair::from_sui_private_key(str(c.at("config").at("sui_keeper_keypair"))).value();
    // The execute parameters, built from the transaction bytes and a signature over them by the
    // case's keeper key, must equal the vector's JSON.
    EXPECT_EQ(json::value(json_rpc::execute_params(bytes, {serialized_signature(key, bytes)})),
              c.at("expected").at("execute_params"));
    // Exactly three node calls, in this order, with no retries.
    EXPECT_EQ(node.calls, (std::vector<std::string>{"sui_getNormalizedMoveFunction",
                                                    "sui_multiGetObjects", "suix_getCoins"}));
  }
}

TEST(SuiMoveCallBuilder, KeepsEqualPureValuesAsSeparateInputs) {
  // An empty proof list and bump 0 have the same BCS (00); each stays its own input.
  const auto& c = vector_case(1);
  auto req = request_for(c);
  req.arguments[8] = SuiJsonValue::make("0").value();
  ASSERT_EQ(req.arguments[5].json(), json::array{});
  FakeClient node(c.at("node"));
  const auto tx = run(build_move_call(node, req)).value();
  ASSERT_EQ(tx.inputs.size(), 9u);
  EXPECT_EQ(std::get<Pure>(tx.inputs[5]).bytes, Bytes{0});
  EXPECT_EQ(std::get<Pure>(tx.inputs[8]).bytes, Bytes{0});
  EXPECT_EQ(tx.commands.at(0).arguments.at(8), (Argument{Argument::Kind::Input, 8, 0}));
}

// The first page holds a coin of 999999, one below the budget, and the cap coin, which is itself a
// call argument; both are skipped despite the cap's large balance. The second page's coin of
// exactly 1000000 is taken, so a balance equal to the budget is enough. The cursors show the
// listing stops there and "page3" is never asked for.
TEST(SuiMoveCallBuilder, PagesThroughCoinsSkippingSmallOnesAndInputs) {
  const auto& c = vector_case(0);
  const auto cap = str(c.at("derived").at("bank_owner_cap_id"));
  auto coin = [](std::string id, const char* balance, const char* version) {
    return json::object{{"coinObjectId", id},
                        {"version", version},
                        {"digest", "2HdRQRruRvigprFvoCWnfBehKyfZc9mg6XhNxvZ2nvhD"},
                        {"balance", balance}};
  };
  const std::string good = "0x" + std::string(63, '0') + "9";
  FakeClient node(c.at("node"));
  node.coin_pages = {
      json::object{{"data", json::array{coin("0x" + std::string(63, '0') + "1", "999999", "1"),
                                        coin(cap, "9000000", "17")}},
                   {"nextCursor", "page2"},
                   {"hasNextPage", true}},
      json::object{{"data", json::array{coin(good, "1000000", "44")}},
                   {"nextCursor", "page3"},
                   {"hasNextPage", true}},
  };
  const auto tx = run(build_move_call(node, request_for(c)));
  ASSERT_TRUE(tx) << tx.error().display();
  ASSERT_EQ(tx->gas.payment.size(), 1u);
  EXPECT_EQ(tx->gas.payment[0].id.to_string(), good);
  EXPECT_EQ(tx->gas.payment[0].version, 44u);
  EXPECT_EQ(node.cursors, (std::vector<std::optional<std::string>>{std::nullopt, "page2"}));

  // The only page's coin is one short and hasNextPage is false, so building fails with an error
  // naming the sender and the budget.
  FakeClient poor(c.at("node"));
  poor.coin_pages = {json::object{{"data", json::array{coin(good, "999999", "1")}},
                                  {"nextCursor", nullptr},
                                  {"hasNextPage", false}}};
  const auto none = run(build_move_call(poor, request_for(c)));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "no SUI coin of " + str(c.at("derived").at("sender")) +
                                        " with a balance of at least 1000000 to pay for gas");
}

// A cursor that repeats any earlier one ends the listing, not only a repeat of the last one. With
// pages({"a","a"}) the first call has no cursor and gets "a", the second sends "a" and gets "a"
// again, so the error says after 2 pages.
TEST(SuiMoveCallBuilder, EndsACoinListingThatDoesNotEnd) {
  const auto& c = vector_case(0);
  const std::string sender = str(c.at("derived").at("sender"));
  // Pages without a coin that can pay, each naming the next cursor.
  auto pages = [](std::vector<std::string> cursors) {
    std::deque<json::value> out;
    for (auto& cursor : cursors) {
      out.push_back(json::object{
          {"data", json::array{}}, {"nextCursor", std::move(cursor)}, {"hasNextPage", true}});
    }
    return out;
  };
  std::vector<std::string> thousand;
  // 1001 distinct cursors never repeat, so the 1000-page limit ends the listing after exactly 1000
  // requests.
  for (int i = 0; i < 1001; ++i) thousand.push_back(std::to_string(i));
  struct Row {
    const char* what;
    std::deque<json::value> pages;
    std::size_t requests;
    std::string error;
  };
  const Row rows[] = {
      {"back to the cursor just given", pages({"a", "a"}), 2,
       "the coin listing of " + sender + " repeats a cursor after 2 pages"},
      {"alternating between two cursors", pages({"a", "b", "a"}), 3,
       "the coin listing of " + sender + " repeats a cursor after 3 pages"},
      {"back to an early cursor", pages({"a", "b", "c", "d", "b"}), 5,
       "the coin listing of " + sender + " repeats a cursor after 5 pages"},
      {"a thousand pages and more", pages(thousand), 1000,
       "the coin listing of " + sender + " goes on beyond 1000 pages"},
  };
  for (const auto& row : rows) {
    FakeClient node(c.at("node"));
    node.coin_pages = row.pages;
    const auto tx = run(build_move_call(node, request_for(c)));
    ASSERT_FALSE(tx) << row.what;
    EXPECT_EQ(tx.error().display(), row.error) << row.what;
    EXPECT_EQ(node.cursors.size(), row.requests) << row.what;
  }
}

// The bank object's owner and the reference kind of parameter 1 decide input 1. Shared gives
// SharedObject at initial_shared_version, number or string, mutable unless taken by plain
// reference, and mutable when taken by value. ConsensusAddressOwner uses start_version. Objects
// owned by an address or an object, and immutable ones, give ImmOrOwnedObject with the object's
// current ref.
TEST(SuiMoveCallBuilder, ObjectOwnersDecideTheObjectArgument) {
  struct Row {
    const char* what;
    json::value owner;
    const char* param_wrapper;  // how the bank parameter is taken
    ObjectArg expected;
  };
  const auto& c = vector_case(0);
  const auto bank = ObjectId::parse(str(c.at("derived").at("bank_id"))).value();
  const auto bank_node = c.at("node").at("sui_multiGetObjects").at(1).at("data");
  // The expected ref uses version 4242 and the canned digest decoded from base58.
  const ObjectRef current{bank, 4242,
                          digest_from_base58(bank_node.at("digest").as_string()).value()};
  const Row rows[] = {
      {"shared, &mut", json::parse(R"({"Shared":{"initial_shared_version":311}})"),
       "MutableReference", SharedObject{bank, 311, true}},
      {"shared, &", json::parse(R"({"Shared":{"initial_shared_version":"311"}})"), "Reference",
       SharedObject{bank, 311, false}},
      {"shared, by value", json::parse(R"({"Shared":{"initial_shared_version":7}})"), nullptr,
       SharedObject{bank, 7, true}},
      {"consensus address owner",
       json::parse(R"({"ConsensusAddressOwner":{"start_version":"9","owner":"0x1"}})"),
       "MutableReference", SharedObject{bank, 9, true}},
      {"owned by an address", json::parse(R"({"AddressOwner":"0x1"})"), "MutableReference",
       ImmOrOwnedObject{current}},
      {"owned by an object", json::parse(R"({"ObjectOwner":"0x1"})"), "Reference",
       ImmOrOwnedObject{current}},
      {"immutable", json::value("Immutable"), "Reference", ImmOrOwnedObject{current}},
  };
  for (const auto& row : rows) {
    auto node_json = c.at("node");
    node_json.at("sui_multiGetObjects").at(1).at("data").as_object()["owner"] = row.owner;
    // Parameter 1 is canned as a MutableReference. Its inner struct is rewrapped as the row says,
    // or left bare when the row's wrapper is null.
    auto& param = node_json.at("sui_getNormalizedMoveFunction").at("parameters").at(1);
    const auto strct = param.at("MutableReference");
    param = row.param_wrapper ? json::value(json::object{{row.param_wrapper, strct}}) : strct;
    FakeClient node(node_json);
    const auto tx = run(build_move_call(node, request_for(c)));
    ASSERT_TRUE(tx) << row.what << ": " << tx.error().display();
    EXPECT_EQ(std::get<ObjectArg>(tx->inputs[1]), row.expected) << row.what;
  }
}

// Each row changes the request or the node JSON and expects an error's start and the node calls
// made before it. Type argument and gas checks fail before any call. The argument count and a
// repeated object fail after the signature fetch. Object and value errors fail after the object
// fetch. Argument numbers in messages count from 1.
TEST(SuiMoveCallBuilder, FailsWithAnErrorNamingTheProblem) {
  const auto& c = vector_case(0);
  struct Row {
    const char* what;
    std::function<void(MoveCallRequest&, json::value&)> change;
    std::string error_start;
    std::size_t node_calls;
  };
  const Row rows[] = {
      {"witness with a blank",
       [](MoveCallRequest& r, json::value&) { r.type_arguments[0] += " X"; },
       "invalid type argument", 0},
      {"budget below price", [](MoveCallRequest& r, json::value&) { r.gas_price = 1000001; },
       "gas budget 1000000 is below the gas price 1000001", 0},
      {"one argument too few", [](MoveCallRequest& r, json::value&) { r.arguments.pop_back(); },
       "function liquidity_pool::update_merkle_root_state takes 9 arguments, 8 given", 1},
      {"TxContext not last takes an argument",
       [](MoveCallRequest&, json::value& n) {
         // Swapping parameters 8 and 9 moves TxContext off the end, so it counts as an ordinary
         // parameter: 10 are needed and 9 are given.
         auto& p = n.at("sui_getNormalizedMoveFunction").at("parameters").as_array();
         std::swap(p[8], p[9]);
       },
       "function liquidity_pool::update_merkle_root_state takes 10 arguments, 9 given", 1},
      {"object missing",
       [](MoveCallRequest&, json::value& n) {
         n.at("sui_multiGetObjects").as_array()[0] =
             json::parse(R"({"error":{"code":"notExists","object_id":"0x7c1"}})");
       },
       "argument 1: object 0x00000000000000000000000000000000000000000000000000000000000007c1: "
       "notExists",
       2},
      {"bump out of u8 range",
       [](MoveCallRequest& r, json::value&) { r.arguments[8] = SuiJsonValue::make("256").value(); },
       "argument 9: \"256\" is not a decimal number within the parameter's width", 2},
      {"root byte out of range",
       [](MoveCallRequest& r, json::value&) {
         r.arguments[3] = SuiJsonValue::make(json::array{1, 256}).value();
       },
       "argument 4: \"256\" is not a decimal number", 2},
      {"epoch not digits",
       [](MoveCallRequest& r, json::value&) { r.arguments[2] = SuiJsonValue::make("-1").value(); },
       "argument 3: \"-1\" is not", 2},
      {"same object twice",
       [](MoveCallRequest& r, json::value&) { r.arguments[1] = r.arguments[0]; },
       "argument 2: object 0x00000000000000000000000000000000000000000000000000000000000007c1 is "
       "given twice",
       1},
  };
  for (const auto& row : rows) {
    auto req = request_for(c);
    auto node_json = c.at("node");
    row.change(req, node_json);
    FakeClient node(node_json);
    const auto tx = run(build_move_call(node, req));
    ASSERT_FALSE(tx) << row.what;
    EXPECT_TRUE(tx.error().display().starts_with(row.error_start))
        << row.what << ": " << tx.error().display();
    EXPECT_EQ(node.calls.size(), row.node_calls) << row.what;
  }
}

// Refused: null, objects, negative and fractional numbers, arrays mixing types, and nested arrays
// whose leaves sit at different depths. Accepted: strings, booleans, 0, the largest u64, empty
// arrays, and nested arrays with empty inner arrays.
TEST(SuiJsonValue, RefusesValuesThatAreNotMoveArguments) {
  const char* refused[] = {"null",
                           "{}",
                           "-1",
                           "1.5",
                           R"([1,"a"])",
                           R"([[1],[true]])",
                           R"([[1],[{}]])",
                           R"([[[1]],[2]])",
                           R"([[],[[1]],[1]])"};
  for (const char* text : refused) {
    const auto v = SuiJsonValue::make(json::parse(text));
    ASSERT_FALSE(v) << text;
    EXPECT_TRUE(v.error().display().starts_with("invalid call argument value: ")) << text;
  }
  const char* accepted[] = {R"("0x2")", "true",       "0",        "18446744073709551615",
                            "[]",       "[[1,2],[]]", "[[],[1]]", R"(["a","b"])"};
  for (const char* text : accepted) EXPECT_TRUE(SuiJsonValue::make(json::parse(text))) << text;
}

// Each row reads a node-JSON type, which must be pure with no type arguments, then encodes the
// value. Integers are little-endian at the parameter's width, from decimal strings or JSON
// numbers; out-of-range, signed or empty text is refused. Bool needs a JSON boolean. Vectors are
// length-prefixed, and vector<u8> also takes a string's bytes. String is its bytes, Option is a
// vector of zero or one items, and ID encodes like an address.
TEST(SuiCallArg, EncodesPureValuesByParameterType) {
  struct Row {
    const char* type;   // node JSON form
    const char* value;  // argument JSON
    const char* bcs;    // expected hex, or nullptr when refused
  };
  const Row rows[] = {
      {R"("U64")", R"("18446744073709551615")", "ffffffffffffffff"},
      {R"("U64")", R"("18446744073709551616")", nullptr},
      {R"("U32")", R"("4294967295")", "ffffffff"},
      {R"("U32")", "7", "07000000"},
      {R"("U8")", R"("255")", "ff"},
      {R"("U8")", R"("")", nullptr},
      {R"("U8")", R"("+1")", nullptr},
      {R"("U16")", R"("258")", "0201"},
      {R"("U128")", R"("340282366920938463463374607431768211455")",
       "ffffffffffffffffffffffffffffffff"},
      {R"("U256")", R"("1")", "0100000000000000000000000000000000000000000000000000000000000000"},
      {R"("Bool")", "true", "01"},
      {R"("Bool")", R"("true")", nullptr},
      {R"("Address")", R"("0x2")",
       "0000000000000000000000000000000000000000000000000000000000000002"},
      {R"({"Vector":"U8"})", "[1,2]", "020102"},
      {R"({"Vector":"U8"})", R"("ab")", "026162"},
      {R"({"Vector":{"Vector":"U8"}})", "[[1,2],[3]]",
       "0202010201"
       "03"},
      {R"({"Vector":{"Vector":"U8"}})", "[]", "00"},
      {R"({"Vector":"U64"})", R"(["1"])", "010100000000000000"},
      {R"({"Struct":{"address":"0x1","module":"string","name":"String","typeArguments":[]}})",
       R"("abc")", "03616263"},
      {R"({"Struct":{"address":"0x1","module":"option","name":"Option","typeArguments":["U8"]}})",
       "[]", "00"},
      {R"({"Struct":{"address":"0x1","module":"option","name":"Option","typeArguments":["U8"]}})",
       "[5]", "0105"},
      {R"({"Struct":{"address":"0x2","module":"object","name":"ID","typeArguments":[]}})",
       R"("0x2")", "0000000000000000000000000000000000000000000000000000000000000002"},
  };
  for (const auto& row : rows) {
    const auto t = json_rpc::read_move_type(json::parse(row.type)).value();
    ASSERT_TRUE(is_pure_parameter(t, {})) << row.type;
    const auto bytes = pure_bcs(t, json::parse(row.value), {});
    if (row.bcs == nullptr) {
      EXPECT_FALSE(bytes) << row.type << " " << row.value;
    } else {
      ASSERT_TRUE(bytes) << row.type << " " << row.value << ": " << bytes.error();
      EXPECT_EQ(to_hex(*bytes), row.bcs) << row.type << " " << row.value;
    }
  }
  const auto cap = json_rpc::read_move_type(json::parse(
      R"({"Reference":{"Struct":{"address":"0x2","module":"m","name":"Cap","typeArguments":[]}}})"));
  // A reference to a struct is an object parameter, not a pure one.
  EXPECT_FALSE(is_pure_parameter(cap.value(), {}));
  // A type parameter is pure when its type argument is.
  const auto tp = json_rpc::read_move_type(json::parse(R"({"TypeParameter":0})")).value();
  const auto u64 = parse_type_tag("u64").value();
  // TypeParameter 0 is resolved through the given type arguments, so here it encodes as a u64: "5"
  // gives 05 and seven zero bytes.
  EXPECT_TRUE(is_pure_parameter(tp, std::span(&u64, 1)));
  EXPECT_EQ(to_hex(pure_bcs(tp, json::parse(R"("5")"), std::span(&u64, 1)).value()),
            "0500000000000000");
}

}  // namespace
}  // namespace tolvik::sui
