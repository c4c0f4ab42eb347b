// One request and its answer against the local server: what goes out, what
// comes back, and how each failure is classified and worded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "testing/http/server.hpp"
#include "tests/platform/http/support.hpp"

namespace tolvik::http {
namespace {

using test_http::Reply;
using test_http::Server;
using ::testing::ElementsAreArray;
using testing_support::make_client;
using testing_support::post;
using namespace std::chrono_literals;

std::vector<std::pair<std::string, std::string>> pairs(const std::vector<Header>& headers) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& h : headers) out.emplace_back(h.name, h.value);
  return out;
}

TEST(Request, is_a_post_with_host_defaults_then_own_headers_and_json_content_type) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* name;
    std::vector<Header> defaults;
    std::vector<Header> headers;
    Pairs expected;  // after "host"
  } cases[] = {
      {"nothing set", {}, {}, {{"content-type", "application/json"}, {"content-length", "9"}}},
      {"defaults before own headers",
       {{"orvane-client", "tolvik/2.1.6"}},
       {{"x-a", "1"}},
       {{"orvane-client", "tolvik/2.1.6"},
        {"x-a", "1"},
        {"content-type", "application/json"},
        {"content-length", "9"}}},
      {"own content type replaces the json one",
       {},
       {{"Content-Type", "text/plain"}},
       {{"Content-Type", "text/plain"}, {"content-length", "9"}}},
      {"own header replaces a default of the same name",
       {{"x-a", "1"}, {"x-b", "2"}},
       {{"X-A", "3"}},
       {{"x-b", "2"}, {"X-A", "3"}, {"content-type", "application/json"}, {"content-length", "9"}}},
      {"framing stays the client's own",
       {},
       {{"content-length", "999"}, {"transfer-encoding", "chunked"}},
       {{"content-type", "application/json"}, {"content-length", "9"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.push(Reply::json("{}"));
    boost::asio::io_context context;
    Options options;
    options.default_headers = c.defaults;
    const Client client = make_client(options);
    const auto answer = post(context, client, server.url("/rpc/v1?x=1&y=%20"),
                             R"({"id":1})"
                             " ",
                             c.headers);
    ASSERT_TRUE(answer) << answer.error().display();
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].target, "/rpc/v1?x=1&y=%20");
    EXPECT_EQ(recorded[0].body, "{\"id\":1} ");
    Pairs expected{{"host", fmt::format("127.0.0.1:{}", server.port())}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_THAT(pairs(recorded[0].headers), ElementsAreArray(expected));
  }
}

TEST(Answer, is_read_whole_whatever_its_framing_and_status) {
  const std::string big(3 << 20, 'x');
  const struct {
    const char* name;
    Reply reply;
    unsigned status;
    const char* reason;
    std::string body;
  } cases[] = {
      {"content length", Reply::json(R"({"result":1})"), 200, "OK", R"({"result":1})"},
      {"chunked",
       [] {
         auto r = Reply::json(R"({"result":"chunked"})");
         r.chunk_size = 3;
         return r;
       }(),
       200, "OK", R"({"result":"chunked"})"},
      {"no body",
       [] {
         Reply r;
         r.status = 204;
         return r;
       }(),
       204, "No Content", ""},
      {"body until the connection closes",
       Reply::raw_bytes("HTTP/1.1 200 OK\r\ncontent-type: text/plain\r\n\r\nuntil the end"), 200,
       "OK", "until the end"},
      {"interim answer skipped",
       Reply::raw_bytes(
           "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nok"),
       200, "OK", "ok"},
      {"reason phrase as sent", Reply::raw_bytes("HTTP/1.1 404 Nope\r\ncontent-length: 1\r\n\r\n?"),
       404, "Nope", "?"},
      {"large body under the limit", Reply::json(big), 200, "OK", big},
      {"server error is an answer", Reply::json(R"({"error":{}})", 500), 500,
       "Internal Server Error", R"({"error":{}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.push(c.reply);
    boost::asio::io_context context;
    const auto answer = post(context, make_client(), server.url("/secret/path"));
    ASSERT_TRUE(answer) << answer.error().display();
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->reason, c.reason);
    EXPECT_EQ(answer->body.size(), c.body.size());
    EXPECT_TRUE(answer->body == c.body);
    EXPECT_EQ(answer->endpoint, fmt::format("http://127.0.0.1:{}", server.port()));
  }
}

TEST(Answer, headers_come_in_order_and_are_found_case_insensitively) {
  Server server;
  Reply reply = Reply::json("{}");
  reply.headers.push_back({"Retry-After", "3"});
  reply.headers.push_back({"retry-after", "9"});
  server.push(reply);
  boost::asio::io_context context;
  const auto answer = post(context, make_client(), server.url());
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_THAT(pairs(answer->headers),
              ElementsAreArray(std::vector<std::pair<std::string, std::string>>{
                  {"content-length", "2"},
                  {"content-type", "application/json"},
                  {"Retry-After", "3"},
                  {"retry-after", "9"}}));
  EXPECT_EQ(answer->header("RETRY-after"), "3");
}

TEST(Answer, redirects_are_handed_back_not_followed) {
  for (const unsigned status : {301u, 302u, 303u, 307u, 308u}) {
    Server server;
    Reply reply;
    reply.status = status;
    reply.headers.push_back({"location", server.url("/elsewhere")});
    server.push(reply);
    boost::asio::io_context context;
    const auto url = server.url("/here");
    const auto answer = post(context, make_client(), url);
    ASSERT_TRUE(answer) << answer.error().display();
    EXPECT_EQ(answer->status, status);
    EXPECT_EQ(answer->header("location"), server.url("/elsewhere"));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(Client::error_for_status(url, *answer), std::nullopt);
  }
}

TEST(Answer, client_and_server_statuses_give_status_errors_on_request) {
  const struct {
    unsigned status;
    const char* display;  // {} is the endpoint
  } cases[] = {
      {404, "HTTP status client error (404 Not Found) for url ({})"},
      {429, "HTTP status client error (429 Too Many Requests) for url ({})"},
      {500, "HTTP status server error (500 Internal Server Error) for url ({})"},
      {503, "HTTP status server error (503 Service Unavailable) for url ({})"},
  };
  for (const auto& c : cases) {
    Server server;
    server.push(Reply::json("{}", c.status));
    boost::asio::io_context context;
    const auto url = server.url("/api/webhooks/1/token?secret=1");
    const auto answer = post(context, make_client(), url);
    ASSERT_TRUE(answer) << answer.error().display();
    const auto error = Client::error_for_status(url, *answer);
    ASSERT_TRUE(error.has_value()) << c.status;
    EXPECT_EQ(error->display(), fmt::format(fmt::runtime(c.display), answer->endpoint));
  }
}

// A port nothing listens on: a server's, right after it is gone.
std::uint16_t closed_port() {
  Server gone;
  return gone.port();
}

TEST(Failure, is_classified_and_worded_with_the_endpoint_and_cause) {
  const struct {
    const char* name;
    std::optional<Reply> reply;  // none: nothing listens
    std::optional<std::chrono::milliseconds> timeout;
    ErrorKind kind;
    bool timed_out;
    const char* display;  // {} is the endpoint
  } cases[] = {
      {"refused connection", std::nullopt, std::nullopt, ErrorKind::Request, false,
       "error sending request for url ({}): tcp connect error: Connection refused"},
      {"closed without answer", Reply::close_without_answer(), std::nullopt, ErrorKind::Request,
       false, "error sending request for url ({}): connection closed before message completed"},
      {"answer head cut short", Reply::raw_bytes("HTTP/1.1 200 OK\r\ncontent-le"), std::nullopt,
       ErrorKind::Request, false,
       "error sending request for url ({}): connection closed before message completed"},
      {"not HTTP", Reply::raw_bytes("SSH-2.0-OpenSSH_9.2\r\n\r\n"), std::nullopt,
       ErrorKind::Request, false,
       "error sending request for url ({}): invalid HTTP answer: bad version"},
      {"body cut short", Reply::raw_bytes("HTTP/1.1 200 OK\r\ncontent-length: 10\r\n\r\nabc"),
       std::nullopt, ErrorKind::Body, false,
       "request or response body error for url ({}): connection closed before message completed"},
      {"chunked body cut short",
       Reply::raw_bytes("HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n5\r\nab"),
       std::nullopt, ErrorKind::Body, false,
       "request or response body error for url ({}): connection closed before message completed"},
      {"time-out before the answer",
       [] {
         auto r = Reply::json("{}");
         r.delay = 5s;
         return r;
       }(),
       200ms, ErrorKind::Request, true, "error sending request for url ({}): operation timed out"},
      {"time-out inside the body",
       Reply::raw_bytes("HTTP/1.1 200 OK\r\ncontent-length: 10\r\n\r\nabc", true), 200ms,
       ErrorKind::Body, true, "request or response body error for url ({}): operation timed out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Server> server;
    std::uint16_t port;
    if (c.reply) {
      server.emplace();
      server->push(*c.reply);
      port = server->port();
    } else {
      port = closed_port();
    }
    boost::asio::io_context context;
    Options options;
    options.timeout = c.timeout;
    const auto started = std::chrono::steady_clock::now();
    const auto answer = post(context, make_client(options),
                             fmt::format("http://127.0.0.1:{}/path?key=secret", port));
    ASSERT_FALSE(answer);
    const Error& error = answer.error();
    EXPECT_EQ(error.kind(), c.kind);
    EXPECT_EQ(error.is_timeout(), c.timed_out);
    const auto endpoint = fmt::format("http://127.0.0.1:{}", port);
    EXPECT_EQ(error.endpoint(), endpoint);
    EXPECT_EQ(error.display(), fmt::format(fmt::runtime(c.display), endpoint));
    if (c.timeout) {
      EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    }
    // A request that reached the server is never sent twice.
    if (server) {
      EXPECT_EQ(server->requests().size(), 1u);
    }
  }
}

TEST(Failure, without_a_time_out_a_slow_answer_is_awaited) {
  Server server;
  auto reply = Reply::json("{}");
  reply.delay = 400ms;
  server.push(reply);
  boost::asio::io_context context;
  const auto answer = post(context, make_client(), server.url());
  ASSERT_TRUE(answer) << answer.error().display();
  EXPECT_EQ(answer->status, 200u);
}

TEST(Failure, unusable_request_is_a_builder_error_and_connects_nowhere) {
  Server server;
  const auto port = server.port();
  const struct {
    const char* name;
    std::string url;
    std::vector<Header> headers;
    std::string display;
  } cases[] = {
      {"no URL at all",
       "not a url",
       {},
       "builder error: relative URL without a base or invalid URL syntax"},
      {"empty text", "", {}, "builder error: relative URL without a base or invalid URL syntax"},
      {"relative",
       "/api/webhooks/1/secret",
       {},
       "builder error: relative URL without a base or invalid URL syntax"},
      {"other scheme",
       fmt::format("ftp://127.0.0.1:{}/secret", port),
       {},
       fmt::format("builder error for url (ftp://127.0.0.1:{}): URL scheme is not allowed", port)},
      {"no host", "http:///secret", {}, "builder error: empty host"},
      {"no authority", "http:secret", {}, "builder error: URL has no host"},
      {"port out of range",
       "http://127.0.0.1:70000/secret",
       {},
       "builder error: invalid port number"},
      {"port zero", "http://127.0.0.1:0/secret", {}, "builder error: invalid port number"},
      {"header value with a line break",
       server.url("/secret"),
       {{"x-a", "1\r\nx-injected: secret"}},
       fmt::format("builder error for url (http://127.0.0.1:{}): invalid HTTP header value", port)},
      {"header name with a blank",
       server.url("/secret"),
       {{"x a", "1"}},
       fmt::format("builder error for url (http://127.0.0.1:{}): invalid HTTP header name", port)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boost::asio::io_context context;
    const auto answer = post(context, make_client(), c.url, "{}", c.headers);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind(), ErrorKind::Builder);
    EXPECT_EQ(answer.error().display(), c.display);
  }
  EXPECT_EQ(server.connections_accepted(), 0u);
}

TEST(Failure, texts_never_show_credentials_path_or_query) {
  const std::string secret_path = "/api/webhooks/123/secret-token?key=secret-key#secret-fragment";
  Server server;
  server.push(Reply::json("{}", 404));
  server.push(Reply::close_without_answer());
  const auto refused = closed_port();
  boost::asio::io_context context;
  Options options;
  const Client client = make_client(options);
  std::vector<Error> errors;

  const auto url =
      fmt::format("http://user:secret-pass@127.0.0.1:{}{}", server.port(), secret_path);
  auto not_found = post(context, client, url);
  ASSERT_TRUE(not_found);
  errors.push_back(*Client::error_for_status(url, *not_found));
  auto closed = post(context, client, url);
  ASSERT_FALSE(closed);
  errors.push_back(closed.error());
  auto unreachable = post(
      context, client, fmt::format("http://user:secret-pass@127.0.0.1:{}{}", refused, secret_path));
  ASSERT_FALSE(unreachable);
  errors.push_back(unreachable.error());
  auto bad_scheme =
      post(context, client, fmt::format("ftp://user:secret-pass@127.0.0.1:1{}", secret_path));
  ASSERT_FALSE(bad_scheme);
  errors.push_back(bad_scheme.error());
  auto unparsable = post(context, client, "http://user:secret-pass@host/secret path");
  ASSERT_FALSE(unparsable);
  errors.push_back(unparsable.error());

  for (const Error& e : errors) {
    for (const std::string& text : {e.display(), e.debug(), debug_text(*not_found)}) {
      EXPECT_EQ(text.find("secret"), std::string::npos) << text;
      EXPECT_EQ(text.find("user"), std::string::npos) << text;
      EXPECT_EQ(text.find("webhooks"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace tolvik::http
