// The JSON-RPC client's requests and its error texts, against a scripted server.
#include "platform/sui/json_rpc_client.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "platform/log/log.hpp"
#include "platform/sui/json_rpc_reader.hpp"
#include "testing/http/server.hpp"
#include "testing/json_bombs.hpp"
#include "testing/run.hpp"

namespace tolvik::sui {
namespace {

namespace json = boost::json;
using tolvik::testing::run;

// The answer to the rpc.discover request that connect sends. It carries the node version and one
// method name.
constexpr const char* kDiscover =
    R"({"jsonrpc":"2.0","id":1,"result":{"info":{"version":"1.50.0"},"methods":[{"name":"a"}]}})";

// A client that is already connected to a scripted HTTP server. The first queued reply is used up
// by connect, so tests push only the replies for their own calls.
struct Scripted {
  Scripted() {
    server.push(test_http::Reply::json(kDiscover));
    // The query string is kept so that tests can check it is sent on every request and never
    // appears in error texts.
    client = run(io, JsonRpcClient::connect(server.url("/v1?token=abc"))).value();
  }
  // Gives scheme, host and port without the path or query; it replaces the {endpoint} placeholder
  // in the expected texts.
  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
  test_http::Server server;
  boost::asio::io_context io;
  std::shared_ptr<JsonRpcClient> client;
};

TEST(SuiJsonRpcClient, PostsJsonRpcRequestsWithRisingIds) {
  log::Capture cap;
  Scripted s;
  s.server.push(test_http::Reply::json(R"({"jsonrpc":"2.0","id":2,"result":"1000"})"));
  s.server.push(test_http::Reply::json(R"({"jsonrpc":"2.0","id":3,"result":"999"})"));
  EXPECT_EQ(run(s.io, s.client->reference_gas_price()).value(), 1000u);
  EXPECT_EQ(run(s.io, s.client->reference_gas_price()).value(), 999u);
  // The version comes from the discovery answer read at connect, so reading it sends no request;
  // the count stays at three.
  EXPECT_EQ(s.client->node_version(), "1.50.0");

  const auto requests = s.server.requests();
  ASSERT_EQ(requests.size(), 3u);
  // Request 0 is the discovery with id 1; the two price calls that follow carry ids 2 and 3.
  EXPECT_EQ(json::parse(requests[0].body),
            json::parse(R"({"jsonrpc":"2.0","id":1,"method":"rpc.discover","params":[]})"));
  // The third request carries id 3, one above the id-2 call before it, so each call takes the next
  // id.
  EXPECT_EQ(
      json::parse(requests[2].body),
      json::parse(R"({"jsonrpc":"2.0","id":3,"method":"suix_getReferenceGasPrice","params":[]})"));
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/v1?token=abc");
    EXPECT_EQ(r.header("content-type"), "application/json");
  }
  // The client logs under a target of its own, outside the service's "tolvik".
  const auto records = cap.records();
  // This test has as many debug records as requests.
  ASSERT_EQ(records.size(), 3u);
  for (const auto& r : records) {
    EXPECT_EQ(r.target, "sui_sdk::json_rpc_client");
    EXPECT_EQ(r.level, log::Level::Debug);
  }
}

// Each row gets a fresh client and one scripted reply to a reference gas price call. The error's
// display text must begin with the expected text. Its debug text must not hold the token from the
// URL's query.
TEST(SuiJsonRpcClient, ErrorTextsNameTheMethodOrEndpointButNoPath) {
  struct Row {
    const char* what;
    test_http::Reply reply;
    std::string expected;  // with {endpoint} for the server's scheme://host:port
  };
  const Row rows[] = {
      {"JSON-RPC error",
       test_http::Reply::json(
           R"({"jsonrpc":"2.0","id":2,"error":{"code":-32002,"message":"Transaction validator signing failed"}})"),
       "RPC error -32002 from suix_getReferenceGasPrice: Transaction validator signing failed"},
      // The node's text stays one line, its control characters escaped.
      {"JSON-RPC error with terminal codes and a line feed",
       test_http::Reply::json(
           R"({"jsonrpc":"2.0","id":2,"error":{"code":-32000,"message":"\u001b[2J\u009b1m\n2026-01-01T00:00:00.000000Z forged"}})"),
       R"(RPC error -32000 from suix_getReferenceGasPrice: \u{1b}[2J\u{9b}1m\n2026-01-01T00:00:00.000000Z forged)"},
      {"HTTP 503", test_http::Reply::json("{}", 503),
       "HTTP status server error (503 Service Unavailable) for url ({endpoint})"},
      {"not JSON", test_http::Reply::json("<html>"),
       "unreadable answer to suix_getReferenceGasPrice from {endpoint}: syntax error"},
      // 8 MiB of text that would take over 200 MiB as a document.
      {"a document past the memory limit",
       test_http::Reply::json(R"({"jsonrpc":"2.0","id":2,"result":)" +
                              tolvik::testing::nested_arrays((std::size_t{8} << 20) - 64) + "}"),
       "unreadable answer to suix_getReferenceGasPrice from {endpoint}: answer larger than its "
       "memory limit of 67108864 bytes"},
      {"no result", test_http::Reply::json(R"({"jsonrpc":"2.0","id":2})"),
       "unreadable answer to suix_getReferenceGasPrice from {endpoint}: no result"},
      {"price not digits", test_http::Reply::json(R"({"jsonrpc":"2.0","id":2,"result":"7e2"})"),
       "unreadable answer to suix_getReferenceGasPrice: not an unsigned 64-bit value"},
  };
  // A new Scripted per row gives each row its own server queue and request ids, so the error
  // answers can use id 2.
  for (const auto& row : rows) {
    Scripted s;
    s.server.push(row.reply);
    const auto r = run(s.io, s.client->reference_gas_price());
    ASSERT_FALSE(r) << row.what;
    auto expected = row.expected;
    if (const auto at = expected.find("{endpoint}"); at != std::string::npos) {
      // The length 10 is the size of "{endpoint}". Only the first placeholder is replaced, and
      // each expected text has at most one.
      expected.replace(at, 10, s.endpoint());
    }
    // The text only has to start with the expected one, so any further detail the error adds after
    // it does not matter.
    EXPECT_TRUE(r.error().display().starts_with(expected))
        << row.what << ": " << r.error().display();
    EXPECT_EQ(r.error().debug().find("token"), std::string::npos) << row.what;
  }
}

// Each body lacks something connect needs: the info object, a version that is text, a method with
// a name, or a result at all. Every failure is reported the same way, with the detail kept as its
// single cause.
TEST(SuiJsonRpcClient, ConnectNeedsTheNodeVersionAndMethodNames) {
  const char* bad[] = {
      R"({"jsonrpc":"2.0","id":1,"result":{"methods":[{"name":"a"}]}})",
      R"({"jsonrpc":"2.0","id":1,"result":{"info":{"version":5},"methods":[]}})",
      R"({"jsonrpc":"2.0","id":1,"result":{"info":{"version":"1"},"methods":[{"title":"a"}]}})",
      R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found"}})",
  };
  for (const char* body : bad) {
    test_http::Server server;
    server.push(test_http::Reply::json(body));
    boost::asio::io_context io;
    const auto c = run(io, JsonRpcClient::connect(server.url("/")));
    ASSERT_FALSE(c) << body;
    EXPECT_EQ(c.error().display(), "Sui client build failed");
    EXPECT_EQ(c.error().causes().size(), 1u);
  }
}

// Checks the readers on parsed values directly, without a server: execution answers, object lists,
// unsigned 64-bit values and nested Move types.
TEST(SuiJsonRpcReader, ReadsNodeAnswersAndRefusesMalformedOnes) {
  // An execution answer without effects is read, and counts as no success.
  const std::string digest = "2HdRQRruRvigprFvoCWnfBehKyfZc9mg6XhNxvZ2nvhD";
  const auto bare =
      json_rpc::read_execution(json::parse(R"({"digest":")" + digest + R"("})")).value();
  EXPECT_EQ(to_base58(bare.digest), digest);
  // Without effects there is no status, and the test reads that as no success.
  EXPECT_FALSE(bare.status);
  const auto failed = json_rpc::read_execution(json::parse(
      R"({"digest":")" + digest +
      R"(","effects":{"status":{"status":"failure","error":"MoveAbort(x, 1) in command 0"}}})"));
  EXPECT_EQ(failed.value().status, "failure");
  EXPECT_EQ(failed.value().error, "MoveAbort(x, 1) in command 0");
  // An answer without a transaction digest (base58 of exactly 32 bytes) is refused.
  const struct {
    std::string answer;
    std::string error;
  } bad_executions[] = {
      {R"({"effects":{}})", R"(missing text "digest")"},
      {R"({"digest":7})", R"(missing text "digest")"},
      {R"j({"digest":"x) @everyone [click](<https://evil.example>)"})j",
       R"("digest" is not a digest: provided string contained invalid character ')' at byte 1)"},
      {R"({"digest":"abc"})", R"("digest" is not a digest: expected 32 bytes, got 3)"},
      {R"({"digest":")" + digest + R"(2"})",
       R"("digest" is not a digest: expected 32 bytes, got more than 32 (a text of 45 characters))"},
  };
  for (const auto& row : bad_executions) {
    const auto r = json_rpc::read_execution(json::parse(row.answer));
    ASSERT_FALSE(r) << row.answer;
    EXPECT_EQ(r.error(), row.error);
  }

  // An entry with an error keeps its code as text. An entry with data is read into its owner kind
  // and an object reference whose version is parsed from text.
  const auto objects = json_rpc::read_objects(json::parse(
      R"([{"error":{"code":"deleted","object_id":"0x1","version":"3","digest":"x"}},
          {"data":{"objectId":"0x2","version":"4","digest":"2HdRQRruRvigprFvoCWnfBehKyfZc9mg6XhNxvZ2nvhD","owner":"Immutable"}}])"));
  ASSERT_TRUE(objects);
  EXPECT_EQ(objects->at(0).error, "deleted");
  EXPECT_EQ(objects->at(1).owner.kind, Owner::Kind::Immutable);
  EXPECT_EQ(objects->at(1).ref.version, 4u);
  // These are refused: an unknown owner kind, a negative version, a digest too short to be one, a
  // missing owner, and an object in place of the list.
  const char* bad_objects[] = {
      R"([{"data":{"objectId":"0x2","version":"4","digest":"2HdRQRruRvigprFvoCWnfBehKyfZc9mg6XhNxvZ2nvhD","owner":{"Martian":1}}}])",
      R"([{"data":{"objectId":"0x2","version":"-4","digest":"2HdRQRruRvigprFvoCWnfBehKyfZc9mg6XhNxvZ2nvhD","owner":"Immutable"}}])",
      R"([{"data":{"objectId":"0x2","version":"4","digest":"abc","owner":"Immutable"}}])",
      R"([{"data":{"objectId":"0x2","version":"4","digest":"2HdRQRruRvigprFvoCWnfBehKyfZc9mg6XhNxvZ2nvhD"}}])",
      R"({"data":{}})",
  };
  for (const char* text : bad_objects)
    EXPECT_FALSE(json_rpc::read_objects(json::parse(text))) << text;

  // Pairs of input and expected value, where null means refused. The largest u64 and a bare number
  // read. The value 2^64, an empty text, a leading space, a negative number and a fraction are all
  // refused.
  const char* u64s[][2] = {{R"("18446744073709551615")", "18446744073709551615"},
                           {"42", "42"},
                           {R"("18446744073709551616")", nullptr},
                           {R"("")", nullptr},
                           {R"(" 1")", nullptr},
                           {"-1", nullptr},
                           {"1.0", nullptr}};
  for (const auto& [text, expected] : u64s) {
    const auto v = json_rpc::read_u64(json::parse(text));
    if (expected) {
      EXPECT_EQ(v.value(), std::stoull(expected)) << text;
    } else {
      EXPECT_FALSE(v) << text;
    }
  }
  // Types nested beyond any real parameter are refused.
  EXPECT_FALSE(json_rpc::read_move_type(json::parse([] {
    std::string t;
    for (int i = 0; i < 20; ++i) t += R"({"Vector":)";
    t += R"("U8")";
    for (int i = 0; i < 20; ++i) t += "}";
    return t;
  }())));
}

// Whether a reader read `result`, or its error.
template <auto Read>
std::expected<void, std::string> reads(const json::value& result) {
  // Keeps only success or the error text, so readers with different result types can share one
  // function-pointer type in the table below.
  auto r = Read(result);
  if (!r) return std::unexpected(r.error());
  return {};
}

// Under 8 MiB of text, each of these would become hundreds of MB of records;
// they stop at the answer's memory limit. A real coin page still reads.
TEST(SuiJsonRpcReaders, WhatAResultBecomesIsBounded) {
  const std::string refused = "answer larger than its memory limit of 67108864 bytes";
  // Joins n copies of item between open and close, with a comma before every copy but the first.
  const auto repeated = [](std::string_view open, std::string_view item, std::size_t n,
                           std::string_view close) {
    std::string out(open);
    for (std::size_t i = 0; i < n; ++i) (out += i ? "," : "") += item;
    return out += close;
  };
  const std::string coin =
      R"({"coinObjectId":"0x2","version":"4","digest":"2HdRQRruRvigprFvoCWnfBehKyfZc9mg6XhNxvZ2nvhD","balance":"1000"})";
  struct Row {
    const char* name;
    std::string result;
    std::expected<void, std::string> (*read)(const json::value&);
    std::string error;  // empty: read
  };
  // For example, the first row is 279,621 items of 26 characters plus commas, about 7.55 million
  // bytes, which is under the 8,388,608 bytes checked below.
  const Row rows[] = {
      {"279,621 parameters of vector<vector<u8>>",
       repeated(R"({"parameters":[)", R"({"Vector":{"Vector":"U8"}})", 279'621, "]}"),
       &reads<&json_rpc::read_move_function>, refused},
      {"487,712 objects that could not be read", repeated("[", R"({"error":0})", 487'712, "]"),
       &reads<&json_rpc::read_objects>, refused},
      {"a page of 50 coins", repeated(R"({"data":[)", coin, 50, R"(],"hasNextPage":false})"),
       &reads<&json_rpc::read_coin_page>, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Keeps each input under 8 MiB of text, so a refusal comes from what reading would build, not
    // from the input size.
    ASSERT_LT(row.result.size(), std::size_t{8} << 20);
    const auto got = row.read(json::parse(row.result));
    if (row.error.empty()) {
      EXPECT_TRUE(got) << got.error();
    } else {
      ASSERT_FALSE(got);
      // The limit text is searched for rather than matched whole, so any context the reader adds
      // around it is allowed.
      EXPECT_NE(got.error().find(row.error), std::string::npos) << got.error();
    }
  }
}

}  // namespace
}  // namespace tolvik::sui
