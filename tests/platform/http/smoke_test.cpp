#include <gtest/gtest.h>

#include "testing/http/server.hpp"
#include "tests/platform/http/support.hpp"

namespace tolvik::http {
namespace {

using testing_support::post;

TEST(Smoke, posts_and_reuses) {
  test_http::Server server;
  server.push(test_http::Reply::json(R"({"a":1})"));
  server.push(test_http::Reply::json(R"({"b":2})"));
  boost::asio::io_context context;
  Client client;
  auto first = post(context, client, server.url("/x?y=1"), R"({"q":1})");
  ASSERT_TRUE(first.has_value()) << first.error().display();
  EXPECT_EQ(first->body, R"({"a":1})");
  auto second = post(context, client, server.url("/x?y=1"), R"({"q":2})");
  ASSERT_TRUE(second.has_value()) << second.error().display();
  EXPECT_EQ(second->body, R"({"b":2})");
  EXPECT_EQ(server.connections_accepted(), 1u);
  auto r = server.requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].target, "/x?y=1");
  EXPECT_EQ(r[1].body, R"({"q":2})");
}

}  // namespace
}  // namespace tolvik::http
