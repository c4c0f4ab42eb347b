#include "src/processors/signature_collection.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tolvik::processors::orvane_epoch_poller::kChatLimit;
using tolvik::processors::orvane_epoch_poller::quorum_warning;

constexpr std::string_view kHead =
    "__**WARNING**__ Orvane epoch progressed to: 7 but quorum not reached. Rpc Response: `";

std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return n;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A Discord message holds at most 2,000 characters: a longer answer is cut so
// that the warning still fits, never inside a character or a JSON escape.
TEST(QuorumWarning, QuotesTheAnswerWholeOrCutToTheChatLimit) {
  const std::size_t room = kChatLimit - kHead.size() - 1;  // the head is ASCII
  const std::string ell = "\xe2\x80\xa6";                 // "…"
  struct Case {
    std::string name;
    std::string answer;
    std::string quoted;  // between the head and the closing backtick
  };
  std::vector<Case> cases = {
      {"a short answer", R"({"error":{"message":"Quorum not reached"}})",
       R"({"error":{"message":"Quorum not reached"}})"},
      {"mentions, quoted as they are", R"({"m":"@everyone <@&1>"})", R"({"m":"@everyone <@&1>"})"},
      // A backtick would close the code span and let the rest render as markdown.
      {"backticks, written as the JSON escape",
       R"({"m":"`**x** [the ops portal](https://evil.example/login)`"})",
       R"({"m":"\u0060**x** [the ops portal](https://evil.example/login)\u0060"})"},
      {"an escape that ends exactly at the limit", std::string(room - 6, 'a') + "`",
       std::string(room - 6, 'a') + R"(\u0060)"},
      // The escapes count: these fit as raw text but not escaped, and an escape goes whole.
      {"backticks past the limit once escaped", std::string(room - 3, 'a') + "``",
       std::string(room - 3, 'a') + ell},
      {"exactly as long as fits", std::string(room, 'a'), std::string(room, 'a')},
      {"one character too many", std::string(room + 1, 'a'), std::string(room - 1, 'a') + ell},
      // Two-byte characters count once each, as Discord counts them.
      {"characters of two bytes that fit", repeat("\xc3\xa9", room), repeat("\xc3\xa9", room)},
      {"characters of two bytes, cut", repeat("\xc3\xa9", room + 5),
       repeat("\xc3\xa9", room - 1) + ell},
      // The cut falls where a four-byte character begins: it goes whole.
      {"a four-byte character at the cut", std::string(room - 2, 'a') + repeat("\xf0\x9f\x98\x80", 3),
       std::string(room - 2, 'a') + "\xf0\x9f\x98\x80" + ell},
      // An escaped backslash is whole; the letters after it are not an escape.
      {"an escaped backslash before the cut", std::string(room - 4, 'a') + R"(\\u0001)",
       std::string(room - 4, 'a') + R"(\\u)" + ell},
  };
  // Every escape the serializer writes goes whole, wherever in it the cut would fall:
  // `left` of its characters would still fit.
  for (const std::string_view escape : {R"(\u0001)", R"(\u001f)", R"(\n)", R"(\")", R"(\\)"}) {
    for (std::size_t left = 1; left < escape.size(); ++left) {
      const std::string letters(room - 1 - left, 'a');
      cases.push_back({std::string(escape) + " with " + std::to_string(left) + " left",
                       letters + repeat(escape, 3), letters + ell});
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = quorum_warning(7, c.answer);
    EXPECT_EQ(text, std::string(kHead) + c.quoted + "`");
    EXPECT_LE(code_points(text), kChatLimit);
  }
}

}  // namespace
