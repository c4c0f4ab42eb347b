// The local test server itself: the order in which it picks answers, and
// running on a caller's executor next to the client.
#include <gtest/gtest.h>

#include "testing/http/server.hpp"
#include "tests/platform/http/support.hpp"

namespace tolvik::http {
namespace {

using test_http::Reply;
using test_http::Server;
using testing_support::make_client;
using testing_support::post;

TEST(TestServer, script_first_then_handler_then_a_500) {
  boost::asio::io_context context;
  const Client client = make_client();
  Server server;
  server.push(Reply::json("scripted"));
  auto first = post(context, client, server.url("/a"), "1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, "scripted");
  auto unanswered = post(context, client, server.url("/b"), "2");
  ASSERT_TRUE(unanswered);
  EXPECT_EQ(unanswered->status, 500u);
  EXPECT_EQ(unanswered->body, "no scripted reply");
  server.set_handler(
      [](const test_http::Request& r) { return Reply::json(r.target + " " + r.body); });
  server.push(Reply::json("scripted again"));
  auto scripted = post(context, client, server.url("/c"), "3");
  auto handled = post(context, client, server.url("/d"), "4");
  ASSERT_TRUE(scripted && handled);
  EXPECT_EQ(scripted->body, "scripted again");
  EXPECT_EQ(handled->body, "/d 4");
  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 4u);
  EXPECT_EQ(recorded[3].target, "/d");
  EXPECT_EQ(recorded[3].body, "4");
  EXPECT_EQ(recorded[3].connection, 1u);
  EXPECT_EQ(recorded[3].header("CONTENT-TYPE"), "application/json");
}

TEST(TestServer, runs_on_the_callers_executor_beside_the_client) {
  boost::asio::io_context context;
  const Client client = make_client();
  {
    Server server(context.get_executor());
    server.set_handler([](const test_http::Request& r) { return Reply::json(r.body); });
    for (const char* body : {"x", "y"}) {
      const auto answer = post(context, client, server.url(), body);
      ASSERT_TRUE(answer) << answer.error().display();
      EXPECT_EQ(answer->body, body);
    }
    EXPECT_EQ(server.connections_accepted(), 1u);
  }
  // Its destructor only asked for the shutdown; the context carries it out.
  context.restart();
  context.run();
}

}  // namespace
}  // namespace tolvik::http
