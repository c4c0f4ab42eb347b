#include "platform/json/document.hpp"

#include <gtest/gtest.h>

#include <array>
#include <boost/json/parse.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/read.hpp"
#include "testing/heap.hpp"
#include "testing/json_bombs.hpp"

namespace probe {

// A record as large as a simulation's account: a five-byte `null` in a list of
// optional ones takes 160 bytes.
struct Wide {
  std::array<char, 144> pad{};
  std::optional<std::uint64_t> n;
};
constexpr auto json_table(const Wide*) {
  using tolvik::json::field;
  return tolvik::json::record<Wide>("Wide", field("n", &Wide::n));
}

}  // namespace probe

namespace {

using tolvik::json::Budget;
using tolvik::json::kAnswerLimit;
using tolvik::json::parse_document;
using tolvik::json::from_text;
using tolvik::json::from_value;
using tolvik::testing::HeapPeak;
using tolvik::testing::heap_in_use;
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
  const std::string refused = "answer larger than its memory limit of 67108864 bytes";
  struct Row {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string error;  // empty: parsed
  };
  const Row rows[] = {
      {"8 MiB of nested arrays", nested_arrays(kEight), kAnswerLimit, refused},
      {"8 MiB of tiny objects", tiny_objects(kEight), kAnswerLimit, refused},
      {"a real answer of 10,000 signers", signatures_answer(), kAnswerLimit, ""},
      {"a small document under a small limit", R"({"a":[1,2,3]})", 4096, ""},
      {"the same document over a tiny limit", R"({"a":[1,2,3]})", 16,
       "answer larger than its memory limit of 16 bytes"},
      {"malformed text", "[1,", kAnswerLimit, "incomplete JSON"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Budget budget(row.limit);
    const auto value = parse_document(row.text, budget);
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
  Budget budget(4096);
  auto value = parse_document(R"({"a":[]})", budget);
  ASSERT_TRUE(value);
  auto& list = value->as_object()["a"].as_array();
  for (int i = 0; i < 1000; ++i) list.emplace_back(i);
  EXPECT_EQ(list.size(), 1000u);
}

// A value kept whole from a text (take_raw) is held to the same limit.
TEST(ParseDocument, AValueReadFromTextIsBoundedToo) {
  const auto got = from_text<boost::json::value>(nested_arrays(std::size_t{8} << 20));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().display(),
            "answer larger than its memory limit of 67108864 bytes at line 1 column 1");
}

}  // namespace

namespace {

using WideList = std::vector<std::optional<probe::Wide>>;

// `[item,item,...]` with `n` items.
std::string list_of(std::string_view item, std::size_t n) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) (out += i ? "," : "") += item;
  return out + "]";
}

// What an answer becomes while it is read counts too: the lists and texts built
// from it, from text or from a parsed value, and values copied whole.
TEST(AnswerBudget, CountsWhatTheReadersBuild) {
  constexpr std::size_t kSmall = 64 << 10;
  const std::string refused = "answer larger than its memory limit of 65536 bytes";
  const auto parsed = [](std::string_view text) { return boost::json::parse(text); };
  const auto outcome = [](const auto& got) {
    return got ? std::string() : got.error().display();
  };
  struct Row {
    const char* name;
    std::function<std::string()> read;
    std::string error;  // the start of the error; empty: read
  };
  const std::string nulls = list_of("null", 1000);
  const std::string texts = list_of('"' + std::string(100, 'x') + '"', 1000);
  const std::string arrays = list_of("[0,1,2]", 1000);
  const Row rows[] = {
      {"nulls that become wide records, from text",
       [&] { return outcome(from_text<WideList>(nulls, kSmall)); }, refused + " at line 1 column "},
      {"nulls that become wide records, from a value",
       [&] { return outcome(from_value<WideList>(parsed(nulls), kSmall)); }, refused},
      {"long texts, from text",
       [&] { return outcome(from_text<std::vector<std::string>>(texts, kSmall)); }, refused},
      {"long texts, from a value",
       [&] { return outcome(from_value<std::vector<std::string>>(parsed(texts), kSmall)); },
       refused},
      {"values copied whole from a value",
       [&] { return outcome(from_value<std::vector<boost::json::value>>(parsed(arrays), kSmall)); },
       refused},
      {"values kept whole from text",
       [&] { return outcome(from_text<std::vector<boost::json::value>>(arrays, kSmall)); },
       refused},
      {"a value larger than the limit before anything is read from it",
       [&] { return outcome(from_value<bool>(parsed(tiny_objects(kSmall)), kSmall)); }, refused},
      {"the same nulls within the default limit",
       [&] { return outcome(from_text<WideList>(nulls)); }, ""},
      {"a real signatures answer, kept whole and its keys read",
       [&] {
         const auto answer = from_text<boost::json::value>(signatures_answer());
         if (!answer) return answer.error().display();
         const auto& value = answer->at("result").at("value");
         return outcome(from_value<std::vector<std::string>>(value.at("bls_pubkeys")));
       },
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string got = row.read();
    if (row.error.empty()) {
      EXPECT_EQ(got, "");
    } else {
      EXPECT_EQ(got.substr(0, row.error.size()), row.error) << got;
    }
  }
}

// 524,289 nulls (2.6 MB of text) as optional wide records: left alone, the list
// doubles to 1,048,576 of them, 168 MB, while the old half is still held.
TEST(AnswerBudget, AListOfNullsStopsAtTheLimit) {
  const std::string nulls = list_of("null", 524'289);
  HeapPeak heap;
  const auto got = from_text<WideList>(nulls);
  const std::size_t peak = heap.stop();
  EXPECT_LT(peak, std::size_t{80} << 20);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().display().substr(0, 50),
            "answer larger than its memory limit of 67108864 by");
}

// A value kept whole from text is the parsed document itself, not a copy of it
// made on other memory.
TEST(AnswerBudget, AValueReadWholeFromTextIsNotCopied) {
  const std::string text = tiny_objects(std::size_t{1} << 20);
  const std::size_t before = heap_in_use();
  HeapPeak heap;
  const auto got = from_text<boost::json::value>(text);
  const std::size_t peak = heap.stop();
  ASSERT_TRUE(got) << got.error().display();
  const std::size_t held = heap_in_use() - before;
  // The parser's own stack comes and goes; a copy would double what is held.
  EXPECT_LT(peak, held * 17 / 10) << "held " << held;
}

}  // namespace
