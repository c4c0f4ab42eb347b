// Texts of the client's errors and answers, and endpoint redaction.
#include <gtest/gtest.h>

#include "platform/http/client.hpp"

namespace tolvik::http {
namespace {

struct ErrorCase {
  const char* name;
  Error error;
  const char* display;
  const char* debug;
};

TEST(ErrorTexts, display_and_debug_name_kind_endpoint_and_cause) {
  const ErrorCase cases[] = {
      {"builder without endpoint", Error(ErrorKind::Builder, "", "relative URL without a base"),
       "builder error: relative URL without a base",
       R"(reqwest::Error { kind: Builder, source: "relative URL without a base" })"},
      {"builder with endpoint",
       Error(ErrorKind::Builder, "ftp://host:21", "URL scheme is not allowed"),
       "builder error for url (ftp://host:21): URL scheme is not allowed",
       R"(reqwest::Error { kind: Builder, url: "ftp://host:21", source: "URL scheme is not allowed" })"},
      {"request",
       Error(ErrorKind::Request, "http://127.0.0.1:9", "tcp connect error: Connection refused"),
       "error sending request for url (http://127.0.0.1:9): tcp connect error: Connection refused",
       R"(reqwest::Error { kind: Request, url: "http://127.0.0.1:9", source: "tcp connect error: Connection refused" })"},
      {"body", Error(ErrorKind::Body, "https://h:443", "operation timed out", 0, {}, true),
       "request or response body error for url (https://h:443): operation timed out",
       R"(reqwest::Error { kind: Body, url: "https://h:443", source: "operation timed out" })"},
      {"decode with quotes in the cause",
       Error(ErrorKind::Decode, "http://h:80", R"(expected "value")"),
       R"(error decoding response body for url (http://h:80): expected "value")",
       R"(reqwest::Error { kind: Decode, url: "http://h:80", source: "expected \"value\"" })"},
      {"decode without anything", Error(ErrorKind::Decode, "", std::nullopt),
       "error decoding response body", "reqwest::Error { kind: Decode }"},
      {"client status",
       Error(ErrorKind::Status, "https://discord.com:443", std::nullopt, 404, "Not Found"),
       "HTTP status client error (404 Not Found) for url (https://discord.com:443)",
       R"(reqwest::Error { kind: Status(404), url: "https://discord.com:443" })"},
      // The standard phrase wins over what the server sent.
      {"server status", Error(ErrorKind::Status, "http://h:8899", std::nullopt, 500, "Oops"),
       "HTTP status server error (500 Internal Server Error) for url (http://h:8899)",
       R"(reqwest::Error { kind: Status(500), url: "http://h:8899" })"},
      {"rate limited", Error(ErrorKind::Status, "http://h:8899", std::nullopt, 429, ""),
       "HTTP status client error (429 Too Many Requests) for url (http://h:8899)",
       R"(reqwest::Error { kind: Status(429), url: "http://h:8899" })"},
      {"redirect status", Error(ErrorKind::Status, "http://h:80", std::nullopt, 301, ""),
       "HTTP status error (301 Moved Permanently) for url (http://h:80)",
       R"(reqwest::Error { kind: Status(301), url: "http://h:80" })"},
      {"unknown code keeps the sent phrase",
       Error(ErrorKind::Status, "", std::nullopt, 599, "Custom"),
       "HTTP status server error (599 Custom)", "reqwest::Error { kind: Status(599) }"},
      {"unknown code without phrase", Error(ErrorKind::Status, "", std::nullopt, 499, ""),
       "HTTP status client error (499)", "reqwest::Error { kind: Status(499) }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.debug(), c.debug);
    EXPECT_EQ(debug_text(c.error), c.debug);
  }
}

TEST(Redact, keeps_scheme_host_and_port_only) {
  const struct {
    const char* url;
    const char* endpoint;
  } cases[] = {
      {"http://example.com", "http://example.com:80"},
      {"https://example.com/", "https://example.com:443"},
      {"https://discord.com/api/webhooks/123/token-abc?wait=true#frag", "https://discord.com:443"},
      {"http://user:secret@Node.Example:8899/rpc?api-key=secret", "http://node.example:8899"},
      {"HTTPS://127.0.0.1:8443/x", "https://127.0.0.1:8443"},
      {"http://[::1]:9000/path", "http://[::1]:9000"},
      {"http://[::1]/", "http://[::1]:80"},
      {"http://h:/", "http://h:80"},
      {"ftp://files.example/pub", "ftp://files.example"},
      {"ftp://files.example:2121/pub", "ftp://files.example:2121"},
      // Nothing usable: nothing shown.
      {"not a url", ""},
      {"/relative/path?token=secret", ""},
      {"mailto:someone@example.com", ""},
      {"http://h:99999/", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Client::redact(c.url), c.endpoint) << c.url;
  }
}

TEST(ErrorForStatus, only_client_and_server_errors_are_errors) {
  const struct {
    unsigned status;
    const char* reason;
    std::optional<std::string> display;
  } cases[] = {
      {100, "Continue", std::nullopt},
      {200, "OK", std::nullopt},
      {301, "Moved Permanently", std::nullopt},
      {399, "", std::nullopt},
      {400, "Bad Request", "HTTP status client error (400 Bad Request) for url (http://h:1)"},
      {404, "Not Found", "HTTP status client error (404 Not Found) for url (http://h:1)"},
      {499, "", "HTTP status client error (499) for url (http://h:1)"},
      {500, "Internal Server Error",
       "HTTP status server error (500 Internal Server Error) for url (http://h:1)"},
      {503, "Service Unavailable",
       "HTTP status server error (503 Service Unavailable) for url (http://h:1)"},
      {599, "Odd", "HTTP status server error (599 Odd) for url (http://h:1)"},
      // A peer's own reason phrase is a text from outside: escaped, and no cut mark.
      {599, "Odd\t\xe2\x80\xa6 (7 bytes cut)",
       R"(HTTP status server error (599 Odd\t\u{2026} (7 bytes cut)) for url (http://h:1))"},
      {600, "", std::nullopt},
  };
  for (const auto& c : cases) {
    Response r;
    r.status = c.status;
    r.reason = c.reason;
    const auto error = Client::error_for_status("http://u:p@h:1/secret?key=secret", r);
    ASSERT_EQ(error.has_value(), c.display.has_value()) << c.status;
    if (error) {
      EXPECT_EQ(error->kind(), ErrorKind::Status);
      EXPECT_EQ(error->status(), c.status);
      EXPECT_EQ(error->display(), *c.display);
    }
  }
}

TEST(ResponseTexts, header_lookup_is_case_insensitive_and_takes_the_first) {
  Response r;
  r.headers = {{"Content-Type", "application/json"}, {"Retry-After", "3"}, {"retry-after", "9"}};
  EXPECT_EQ(r.header("content-type"), "application/json");
  EXPECT_EQ(r.header("RETRY-AFTER"), "3");
  EXPECT_EQ(r.header("retry"), std::nullopt);
  EXPECT_EQ(r.header(""), std::nullopt);
}

TEST(ResponseTexts, debug_names_endpoint_status_and_headers_not_the_body) {
  Response r;
  r.endpoint = "http://127.0.0.1:8899";
  r.status = 429;
  r.reason = "Too Many Requests";
  r.headers = {{"retry-after", "3"}, {"x-note", "a \"b\""}};
  r.body = "secret body";
  EXPECT_EQ(
      debug_text(r),
      R"(Response { url: "http://127.0.0.1:8899", status: 429, headers: {"retry-after": "3", "x-note": "a \"b\""} })");
}

}  // namespace
}  // namespace tolvik::http
