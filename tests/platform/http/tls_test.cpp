// HTTPS: the server's certificate is checked against the trust store and the
// host name; the test CA is trusted through SSL_CERT_FILE only where a test says so.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testing/http/server.hpp"
#include "testing/http/test_ca.hpp"
#include "tests/platform/http/support.hpp"

namespace tolvik::http {
namespace {

using test_http::Reply;
using test_http::Server;
using test_http::TestCa;
using testing_support::make_client;
using testing_support::post;
using testing_support::TrustOnly;

TEST(Tls, trusted_certificate_for_the_host_carries_requests_over_one_connection) {
  const TestCa ca;
  Server server(ca.issue({"localhost", "127.0.0.1"}));
  server.push(Reply::json(R"({"first":1})"));
  Reply chunked = Reply::json(R"({"second":"in chunks"})");
  chunked.chunk_size = 4;
  server.push(chunked);
  const TrustOnly trust(ca.file());
  const Client client = make_client();
  boost::asio::io_context context;
  const auto first = post(context, client, server.url("/rpc"));
  ASSERT_TRUE(first) << first.error().display();
  EXPECT_EQ(first->body, R"({"first":1})");
  EXPECT_EQ(first->endpoint, fmt::format("https://127.0.0.1:{}", server.port()));
  const auto second = post(context, client, server.url("/rpc"));
  ASSERT_TRUE(second) << second.error().display();
  EXPECT_EQ(second->body, R"({"second":"in chunks"})");
  EXPECT_EQ(server.connections_accepted(), 1u);
}

TEST(Tls, body_until_a_close_without_close_notify_is_accepted) {
  const TestCa ca;
  Server server(ca.issue({"127.0.0.1"}));
  server.push(Reply::raw_bytes("HTTP/1.1 200 OK\r\n\r\nto the end"));
  const TrustOnly trust(ca.file());
  boost::asio::io_context context;
  const auto answer = post(context, make_client(), server.url());
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_EQ(answer->body, "to the end");
}

TEST(Tls, certificate_not_trusted_or_not_for_the_host_is_refused) {
  const TestCa ca;
  const TestCa stranger;
  const struct {
    const char* name;
    std::vector<std::string> certificate_names;
    const TestCa* trusted;
    const char* host;
    const char* cause;
  } cases[] = {
      {"issuer not trusted",
       {"127.0.0.1"},
       &stranger,
       "127.0.0.1",
       "TLS handshake error: certificate verify failed: unable to get local issuer certificate"},
      {"certificate for another address",
       {"localhost"},
       &ca,
       "127.0.0.1",
       "TLS handshake error: certificate verify failed: IP address mismatch"},
      {"certificate for another name",
       {"other.test", "127.0.0.1"},
       &ca,
       "localhost",
       "TLS handshake error: certificate verify failed: hostname mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server(ca.issue(c.certificate_names));
    const TrustOnly trust(c.trusted->file());
    boost::asio::io_context context;
    const auto endpoint = fmt::format("https://{}:{}", c.host, server.port());
    const auto answer = post(context, make_client(), endpoint + "/path?key=secret");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind(), ErrorKind::Request);
    EXPECT_EQ(answer.error().display(),
              fmt::format("error sending request for url ({}): {}", endpoint, c.cause));
    EXPECT_TRUE(server.requests().empty());
  }
}

TEST(Tls, plain_http_to_a_tls_server_and_tls_to_a_plain_server_fail_as_requests) {
  const TestCa ca;
  Server tls_server(ca.issue({"127.0.0.1"}));
  Server plain_server;
  const TrustOnly trust(ca.file());
  boost::asio::io_context context;
  const Client client = make_client();
  const auto plain_to_tls =
      post(context, client, fmt::format("http://127.0.0.1:{}/", tls_server.port()));
  ASSERT_FALSE(plain_to_tls);
  EXPECT_EQ(plain_to_tls.error().kind(), ErrorKind::Request);
  const auto tls_to_plain =
      post(context, client, fmt::format("https://127.0.0.1:{}/", plain_server.port()));
  ASSERT_FALSE(tls_to_plain);
  EXPECT_EQ(tls_to_plain.error().kind(), ErrorKind::Request);
  EXPECT_EQ(
      tls_to_plain.error().display().rfind(
          fmt::format("error sending request for url (https://127.0.0.1:{}): TLS handshake error: ",
                      plain_server.port()),
          0),
      0u)
      << tls_to_plain.error().display();
}

}  // namespace
}  // namespace tolvik::http
