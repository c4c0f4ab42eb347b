/*
 * Pins the display, debug and cause-chain texts of the RPC client's Error and ErrorKind. Small
 * helpers build response errors, optionally carrying preflight-failure data whose only set field
 * is the log list. The tests show that a request attached with with_request appears only in the
 * debug text, that an Error's chain is its kind's display followed by the kind's own causes, and
 * that node-supplied messages and log lines are escaped so each stays on one line.
 */
#include "rpc-client-api/src/client_error.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/debug.hpp"

namespace {

using orvane_rpc_client_api::client_error::Error;
using orvane_rpc_client_api::client_error::ErrorKind;
using orvane_rpc_client_api::request::RpcError;
using orvane_rpc_client_api::request::RpcRequest;
using orvane_rpc_client_api::request::RpcResponseErrorData;
using orvane_rpc_client_api::response::RpcSimulateTransactionResult;
using orvane_sdk::signer::SignerError;
using orvane_transaction_error::TransactionError;
using tolvik::debug::of;

// Data defaults to an empty value, which the debug text prints as data: Empty.
RpcError response_error(std::int64_t code, std::string message, RpcResponseErrorData data = {}) {
  return RpcError{RpcError::RpcResponseError{code, std::move(message), std::move(data)}};
}

// Only logs is set, so each preflight case differs in its log list alone.
RpcResponseErrorData preflight(std::optional<std::vector<std::string>> logs) {
  RpcSimulateTransactionResult result;
  result.logs = std::move(logs);
  return RpcResponseErrorData{RpcResponseErrorData::SendTransactionPreflightFailure{result}};
}

TEST(ClientError, MethodNotFoundAnswerTexts) {
  // with_request returns the error with its request set, as the debug text below shows with
  // Some(GetEpochInfo).
  const Error e =
      Error(response_error(-32601, "Method not found")).with_request(RpcRequest::GetEpochInfo);
  // Display ends in a semicolon and space even with empty data; the data text, here nothing,
  // follows that separator.
  EXPECT_EQ(e.display(), "RPC response error -32601: Method not found; ");
  EXPECT_EQ(
      of(e),
      R"(Error { request: Some(GetEpochInfo), kind: RpcError(RpcResponseError { code: -32601, message: "Method not found", data: Empty }) })");
  // The chain shows the kind's text twice: the error's own and its cause's.
  EXPECT_EQ(e.causes(), std::vector<std::string>{"RPC response error -32601: Method not found; "});
  // boxed().debug() prints the display, a blank line, Caused by:, then each cause indented four
  // spaces.
  EXPECT_EQ(e.boxed().debug(),
            "RPC response error -32601: Method not found; \n\nCaused by:\n"
            "    RPC response error -32601: Method not found; ");
}

TEST(ClientError, RequestIsOnlyInTheDebugText) {
  // An ErrorKind converts to an Error with no request, printed as request: None.
  const Error bare = ErrorKind(ErrorKind::Custom{"x"});
  EXPECT_EQ(of(bare), R"(Error { request: None, kind: Custom("x") })");
  const Error named = Error(bare).with_request(RpcRequest::GetBlsMerkleProof);
  EXPECT_EQ(named.display(), bare.display());
  EXPECT_EQ(of(named), R"(Error { request: Some(GetBlsMerkleProof), kind: Custom("x") })");
  // A later request replaces the earlier one.
  EXPECT_EQ(of(Error(named).with_request(RpcRequest::GetEpochInfo).request), "Some(GetEpochInfo)");
}

// causes holds the kind's own chain only; the wrapping Error adds the kind's display in front of
// it.
struct KindCase {
  const char* name;
  ErrorKind kind;
  std::string display;
  std::string debug;
  std::vector<std::string> causes;  // of the kind
};

TEST(ClientError, EveryKindDisplaysDebugsAndChains) {
  const KindCase cases[] = {
      {"io",
       ErrorKind(ErrorKind::Io{std::make_error_code(std::errc::connection_refused)}),
       "Connection refused",
       R"(Io(Os { code: 111, message: "Connection refused" }))",
       {}},
      {"http status",
       tolvik::http::Error(tolvik::http::ErrorKind::Status, "http://127.0.0.1:8899", std::nullopt,
                           503, "Service Unavailable"),
       "HTTP status server error (503 Service Unavailable) for url (http://127.0.0.1:8899)",
       R"(Http(reqwest::Error { kind: Status(503), url: "http://127.0.0.1:8899" }))",
       {}},
      {"http with cause",
       tolvik::http::Error(tolvik::http::ErrorKind::Request, "https://node.example:443",
                           "operation timed out"),
       "error sending request for url (https://node.example:443): operation timed out",
       R"(Http(reqwest::Error { kind: Request, url: "https://node.example:443", source: "operation timed out" }))",
       {"operation timed out"}},
      {"middleware from http",
       ErrorKind::from_middleware(
           tolvik::http::Error(tolvik::http::ErrorKind::Builder, "", std::nullopt)),
       "builder error",
       "Http(reqwest::Error { kind: Builder })",
       {}},
      {"middleware own",
       ErrorKind::from_middleware(tolvik::Error("layer failed", {"inner"})),
       "Middleware: layer failed",
       "Middleware(layer failed\n\nCaused by:\n    inner)",
       {}},
      {"rpc request error",
       RpcError{RpcError::RpcRequestError{"bad"}},
       "RPC request error: bad",
       R"(RpcError(RpcRequestError("bad")))",
       {}},
      {"parse error",
       RpcError{RpcError::ParseError{"x"}},
       "parse error: expected x",
       R"(RpcError(ParseError("x")))",
       {}},
      {"for user",
       RpcError{RpcError::ForUser{"see logs"}},
       "see logs",
       R"(RpcError(ForUser("see logs")))",
       {}},
      // A node's message stays one line: its control characters escaped in the
      // display text as in the debug text, so it can neither begin a log line nor
      // drive the terminal.
      {"hostile node message",
       response_error(-32000, "\x1b[2J\x1b[1;31mboom\x1b[0m\n2026-01-01T00:00:00.000000Z  INFO x"),
       "RPC response error -32000: \\u{1b}[2J\\u{1b}[1;31mboom\\u{1b}[0m"
       "\\n2026-01-01T00:00:00.000000Z  INFO x; ",
       R"(RpcError(RpcResponseError { code: -32000, message: "\u{1b}[2J\u{1b}[1;31mboom\u{1b}[0m\n2026-01-01T00:00:00.000000Z  INFO x", data: Empty }))",
       {}},
      {"node unhealthy",
       response_error(-32005, "Node is behind", {RpcResponseErrorData::NodeUnhealthy{42}}),
       "RPC response error -32005: Node is behind; ",
       R"(RpcError(RpcResponseError { code: -32005, message: "Node is behind", data: NodeUnhealthy { num_slots_behind: Some(42) } }))",
       {}},
      {"json from value",
       tolvik::json::Error("missing field `epoch`"),
       "missing field `epoch`",
       R"(Json(Error("missing field `epoch`", line: 0, column: 0)))",
       {}},
      {"json from text",
       tolvik::json::Error("trailing characters", 1, 5),
       "trailing characters at line 1 column 5",
       R"(Json(Error("trailing characters", line: 1, column: 5)))",
       {}},
      {"signing",
       ErrorKind(ErrorKind::SigningError{
           SignerError(TransactionError(TransactionError::Kind::AccountInUse))}),
       "transaction error",
       "SigningError(TransactionError(AccountInUse))",
       {"Account in use"}},
      {"transaction",
       ErrorKind(ErrorKind::TransactionError{TransactionError::duplicate_instruction(7)}),
       "Transaction contains a duplicate instruction (7) that is not allowed",
       "TransactionError(DuplicateInstruction(7))",
       {}},
      // Quotes and line feeds stand unchanged in the display text, escaped in the debug text.
      {"custom",
       ErrorKind(ErrorKind::Custom{"say \"hi\"\nbye"}),
       "Custom: say \"hi\"\nbye",
       R"(Custom("say \"hi\"\nbye"))",
       {}},
  };
  // Each kind is checked on its own and then wrapped in an Error, whose display must equal the
  // kind's.
  for (const auto& c : cases) {
    EXPECT_EQ(c.kind.display(), c.display) << c.name;
    EXPECT_EQ(of(c.kind), c.debug) << c.name;
    EXPECT_EQ(c.kind.causes(), c.causes) << c.name;
    // The error's chain is the kind and then the kind's own causes.
    std::vector<std::string> chain{c.display};
    chain.insert(chain.end(), c.causes.begin(), c.causes.end());
    EXPECT_EQ(Error(c.kind).causes(), chain) << c.name;
    EXPECT_EQ(Error(c.kind).display(), c.display) << c.name;
  }
}

// Log lines follow a count header, each indented two spaces and ended by a line feed; the count is
// not pluralized, so one line reads 1 log messages. Absent and empty log lists print nothing after
// the semicolon. In the last case tabs, line feeds and escape characters inside a node line are
// escaped, while an empty line stays as two spaces.
TEST(ClientError, PreflightFailureDisplaysItsLogLines) {
  const struct {
    std::optional<std::vector<std::string>> logs;
    const char* display;
  } cases[] = {
      {std::vector<std::string>{"a", "b"}, "RPC response error -32002: m; 2 log messages:\n  a\n  b\n"},
      {std::vector<std::string>{"a"}, "RPC response error -32002: m; 1 log messages:\n  a\n"},
      {std::nullopt, "RPC response error -32002: m; "},
      {std::vector<std::string>{}, "RPC response error -32002: m; "},
      // The list keeps its own line breaks; the node's lines stay one line each,
      // their control characters escaped, so no node text can begin a log line.
      {std::vector<std::string>{"", "x\ty", "ok\n2026-01-01T00:00:00.000000Z  INFO forged",
                                "\x1b[31mred\x1b[0m \xc2\x9b" "2J"},
       "RPC response error -32002: m; 4 log messages:\n  \n  x\\ty\n"
       "  ok\\n2026-01-01T00:00:00.000000Z  INFO forged\n"
       "  \\u{1b}[31mred\\u{1b}[0m \\u{9b}2J\n"},
  };
  for (const auto& c : cases) {
    // The response error is displayed as an RpcError directly, without an Error wrapper or
    // request.
    EXPECT_EQ(RpcError(response_error(-32002, "m", preflight(c.logs))).display(), c.display);
  }
}

}  // namespace
