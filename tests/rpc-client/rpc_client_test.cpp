/*
 * Checks RpcClient's getEpochInfo call against the local test server: the request it posts, the
 * EpochInfo it reads from the result and the errors it returns. Decoding, HTTP and RPC failures
 * alike carry GetEpochInfo as their request, and ids start at 0 and grow by one per call on the
 * same client. Params that are neither an array nor null stop the process through an assertion.
 */
#include "rpc-client/src/nonblocking/rpc_client.hpp"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "testing/http/server.hpp"
#include "testing/run.hpp"

namespace {

using orvane_rpc_client::nonblocking::rpc_client::RpcClient;
using tolvik::testing::run;
using orvane_sdk::commitment_config::CommitmentConfig;
using tolvik::test_http::Reply;

// Runs the finalized-commitment call to completion, giving the EpochInfo or an error.
auto epoch_info(RpcClient& client) {
  return run(client.get_epoch_info_with_commitment(CommitmentConfig::finalized()));
}

TEST(RpcClient, ReadsEpochInfoFromTheResult) {
  tolvik::test_http::Server server;
  server.push(Reply::json(
      R"({"jsonrpc":"2.0","id":0,"result":{"epoch":7,"slotIndex":40,"slotsInEpoch":64,"absoluteSlot":488,"blockHeight":470,"transactionCount":9}})"));
  // value() throws if the client cannot be created, ending the test early.
  auto client = RpcClient::create(server.url()).value();
  auto info = epoch_info(client);
  ASSERT_TRUE(info) << debug_text(info.error());
  EXPECT_EQ(info->epoch, 7u);
  EXPECT_EQ(info->slot_index, 40u);
  EXPECT_EQ(info->transaction_count, 9u);
  // The commitment is posted wrapped in a params array, with id 0 for the first call.
  EXPECT_EQ(server.requests().at(0).body,
            R"({"jsonrpc":"2.0","id":0,"method":"getEpochInfo","params":[{"commitment":"finalized"}]})");
}

// A null result, a negative field, a 500 status and an RPC error object each fail with the request
// set to GetEpochInfo; only a prefix of the debug text is compared, leaving the detail that
// follows free.
TEST(RpcClient, EveryFailureNamesGetEpochInfo) {
  const struct {
    Reply reply;
    std::string debug_prefix;
  } cases[] = {
      {Reply::json(R"({"jsonrpc":"2.0","id":0,"result":null})"),
       R"(Error { request: Some(GetEpochInfo), kind: Json(Error("invalid type: null, expected struct EpochInfo")"},
      {Reply::json(R"({"result":{"epoch":-1}})"),
       R"(Error { request: Some(GetEpochInfo), kind: Json(Error("invalid value: integer `-1`, expected u64")"},
      {Reply::json("{}", 500), "Error { request: Some(GetEpochInfo), kind: Http("},
      {Reply::json(R"({"jsonrpc":"2.0","id":0,"error":{"code":-32005,"message":"m"}})"),
       R"(Error { request: Some(GetEpochInfo), kind: RpcError(RpcResponseError { code: -32005, message: "m", data: Empty }) })"},
  };
  for (const auto& c : cases) {
    tolvik::test_http::Server server;
    server.push(c.reply);
    auto client = RpcClient::create(server.url()).value();
    auto info = epoch_info(client);
    ASSERT_FALSE(info);
    EXPECT_TRUE(debug_text(info.error()).starts_with(c.debug_prefix)) << debug_text(info.error());
  }
}

TEST(RpcClient, MethodNotFoundHasTheExactTexts) {
  tolvik::test_http::Server server;
  server.push(Reply::json(R"({"jsonrpc":"2.0","id":0,"error":{"code":-32601,"message":"Method not found"}})"));
  auto client = RpcClient::create(server.url()).value();
  auto info = epoch_info(client);
  ASSERT_FALSE(info);
  EXPECT_EQ(debug_text(info.error()),
            R"(Error { request: Some(GetEpochInfo), kind: RpcError(RpcResponseError { code: -32601, message: "Method not found", data: Empty }) })");
  EXPECT_EQ(info.error().display(), "RPC response error -32601: Method not found; ");
  // The error has one cause, its own display text, so nothing nests beneath it.
  const auto causes = info.error().causes();
  ASSERT_EQ(causes.size(), 1u);
  EXPECT_EQ(causes[0], info.error().display());
}

TEST(RpcClient, ConsecutiveCallsPostIdsZeroAndOne) {
  tolvik::test_http::Server server;
  // Both answers omit transactionCount, which the reader accepts.
  const char* answer =
      R"({"result":{"epoch":1,"slotIndex":2,"slotsInEpoch":3,"absoluteSlot":4,"blockHeight":5}})";
  server.push(Reply::json(answer));
  server.push(Reply::json(answer));
  auto client = RpcClient::create(server.url()).value();
  ASSERT_TRUE(epoch_info(client));
  ASSERT_TRUE(epoch_info(client));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].body.find(R"("id":0,)"), std::string::npos);
  EXPECT_NE(requests[1].body.find(R"("id":1,)"), std::string::npos);
}

// An object as params trips the assertion that params be an array or null, and the process dies
// with that message.
TEST(RpcClientDeathTest, ParamsThatAreNeitherArrayNorNullStopTheProcess) {
  auto client = RpcClient::create("http://127.0.0.1:1").value();
  EXPECT_DEATH(run(client.send<boost::json::value>(
                   orvane_rpc_client_api::request::RpcRequest::GetEpochInfo, boost::json::object())),
               "assertion failed: params.is_array\\(\\) \\|\\| params.is_null\\(\\)");
}

}  // namespace
