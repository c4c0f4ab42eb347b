/*
 * Checks two JSON readers against table cases. The error-object reader needs an integer code
 * within i64 and a string message, ignores other members and reports failures as text; the
 * node-unhealthy reader accepts an object or a one-element array and yields an optional slot
 * count.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <optional>
#include <string>

#include "rpc-client-api/src/custom_error.hpp"
#include "rpc-client-api/src/error_object.hpp"

namespace {

using orvane_rpc_client_api::custom_error::read_node_unhealthy_error_data;
using orvane_rpc_client_api::error_object::read_rpc_error_object;

// Both i64 limits are accepted and one past the maximum is rejected; a quoted or fractional code
// is a type error, and with both fields missing the code is reported first.
TEST(RpcErrorObjectReader, CodeAndMessage) {
  struct Case {
    const char* json;
    const char* outcome;  // "code|message" or the error message
  };
  const Case cases[] = {
      {R"({"code":-32601,"message":"Method not found"})", "-32601|Method not found"},
      // Other members are skipped, whatever their shape; keys are exact.
      {R"({"data":{"x":[1]},"message":"","code":5,"Code":"x"})", "5|"},
      {R"({"code":-9223372036854775808,"message":"x"})", "-9223372036854775808|x"},
      {R"({"code":9223372036854775807,"message":"x"})", "9223372036854775807|x"},
      {R"({"code":-32000})", "missing field `message`"},
      {R"({"message":"x"})", "missing field `code`"},
      {"{}", "missing field `code`"},
      {R"({"code":"-32000","message":"x"})", R"(invalid type: string "-32000", expected i64)"},
      {R"({"code":-32000.0,"message":"x"})",
       "invalid type: floating point `-32000.0`, expected i64"},
      {R"({"code":9223372036854775808,"message":"x"})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"code":1,"message":null})", "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = read_rpc_error_object(boost::json::parse(c.json));
    // Success and failure fold into one string so a single column of expected text covers both.
    EXPECT_EQ(r ? std::to_string(r->code) + "|" + r->message : r.error().display(), c.outcome)
        << c.json;
  }
}

// The outer optional is whether reading succeeds, the inner the slot count: an absent or null
// count still succeeds, while a negative, fractional, quoted or nested count, or any top-level
// shape other than an object or one-element array, fails.
TEST(NodeUnhealthyErrorDataReader, ObjectOrOneElementArray) {
  struct Case {
    const char* json;
    std::optional<std::optional<std::uint64_t>> expected;  // outer empty: fails
  };
  const Case cases[] = {
      {R"({"numSlotsBehind":42})", std::optional<std::uint64_t>{42}},
      {R"({"numSlotsBehind":18446744073709551615,"other":"x"})",
       std::optional<std::uint64_t>{18446744073709551615ull}},
      {"{}", std::optional<std::uint64_t>{}},
      {R"({"numSlotsBehind":null})", std::optional<std::uint64_t>{}},
      {"[null]", std::optional<std::uint64_t>{}},
      {"[42]", std::optional<std::uint64_t>{42}},
      {"null", std::nullopt},
      {R"({"numSlotsBehind":-1})", std::nullopt},
      {R"({"numSlotsBehind":1.5})", std::nullopt},
      {R"({"numSlotsBehind":"1"})", std::nullopt},
      {R"({"numSlotsBehind":[1]})", std::nullopt},
      {R"("x")", std::nullopt},
      {"[]", std::nullopt},
      {"[1,2]", std::nullopt},
      {"true", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = read_node_unhealthy_error_data(boost::json::parse(c.json));
    ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.json;
    if (r) {
      EXPECT_EQ(r->num_slots_behind, *c.expected) << c.json;
    }
  }
}

}  // namespace
