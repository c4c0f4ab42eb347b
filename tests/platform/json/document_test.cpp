#include "platform/json/document.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/json/read.hpp"
#include "testing/json_bombs.hpp"

namespace {

using tolvik::json::kDocumentLimit;
using tolvik::json::parse_document;
using tolvik::testing::nested_arrays;
using tolvik::testing::tiny_objects;

// What a signatures answer for 10,000 signers holds: about 2 MB of hex texts.
std::string signatures_answer() {
  std::string keys, signatures;
  for (int i = 0; i < 10'000; ++i) {
    keys += (i ? ",\"" : "\"") + std::string(128, 'a') + '"';
    signatures += (i ? ",\"" : "\"") + std::string(64, 'b') + '"';
  }
  return R"({"jsonrpc":"2.0","id":1,"result":{"context":{"apiVersion":"2.0","slot":9},"value":{"bls_pubkeys":[)" +
         keys + R"(],"bls_signatures":[)" + signatures + "]}}}";
}

// The memory limit is on the document, not on the text: 8 MiB of tiny values
// would take some thirty times their text.
TEST(ParseDocument, RefusesADocumentPastItsMemoryLimit) {
  constexpr std::size_t kEight = std::size_t{8} << 20;
  const std::string refused = "document larger than the limit of 67108864 bytes";
  struct Row {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string error;  // empty: parsed
  };
  const Row rows[] = {
      {"8 MiB of nested arrays", nested_arrays(kEight), kDocumentLimit, refused},
      {"8 MiB of tiny objects", tiny_objects(kEight), kDocumentLimit, refused},
      {"a real answer of 10,000 signers", signatures_answer(), kDocumentLimit, ""},
      {"a small document under a small limit", R"({"a":[1,2,3]})", 4096, ""},
      {"the same document over a tiny limit", R"({"a":[1,2,3]})", 16,
       "document larger than the limit of 16 bytes"},
      {"malformed text", "[1,", kDocumentLimit, "incomplete JSON"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto value = parse_document(row.text, {}, row.limit);
    if (row.error.empty()) {
      EXPECT_TRUE(value) << value.error();
    } else {
      ASSERT_FALSE(value);
      EXPECT_EQ(value.error(), row.error);
    }
  }
}

// Once parsed, the value grows like any other.
TEST(ParseDocument, AParsedValueIsNoLongerCounted) {
  auto value = parse_document(R"({"a":[]})", {}, 4096);
  ASSERT_TRUE(value);
  auto& list = value->as_object()["a"].as_array();
  for (int i = 0; i < 1000; ++i) list.emplace_back(i);
  EXPECT_EQ(list.size(), 1000u);
}

// A value kept whole from a text (take_raw) is held to the same limit.
TEST(ParseDocument, AValueReadFromTextIsBoundedToo) {
  const auto got = tolvik::json::from_text<boost::json::value>(
      nested_arrays(std::size_t{8} << 20));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().display(),
            "document larger than the limit of 67108864 bytes at line 1 column 1");
}

}  // namespace
