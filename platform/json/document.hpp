// What reading one answer may take in memory, and parsing a whole JSON text into
// a boost::json::value within it.
//
// A document of tiny values takes many times its text in memory (8 MiB of
// nested arrays, over 200 MiB), and so do the records read from it (a five-byte
// `null` can become an optional record of 150 bytes), so a peer's answer could
// make the keeper's memory grow with it. A Budget counts what one answer
// becomes while it is read: the parsed document, every copy of a value kept
// whole, and the lists and texts the readers build from the document or straight
// from the text. Reading past it fails with the budget's error.
//
// Counts only grow: memory given back while an answer is read is not credited,
// so the count bounds what the answer has had in use at any one time. Once an
// answer is read, what is later added to its values is not counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/parse_options.hpp>
#include <boost/json/value.hpp>

namespace tolvik::json {

// 64 MiB: a real answer takes a few times its text, and the largest real answer
// is under 2 MB.
inline constexpr std::size_t kAnswerLimit = std::size_t{64} << 20;
// Far above what a real answer takes.
inline constexpr std::size_t kTrimAbove = std::size_t{16} << 20;

class Budget {
 public:
  explicit Budget(std::size_t limit = kAnswerLimit) noexcept : limit_(limit), left_(limit) {}
  // An answer that took more than kTrimAbove gives the memory it has freed back
  // to the system: its many small blocks would otherwise stay in the arena,
  // scattered among what other work holds, under the next answer's.
  ~Budget();
  Budget(const Budget&) = delete;
  Budget& operator=(const Budget&) = delete;

  // Counts one heap block of `bytes` (as malloc rounds it; nothing for 0); false,
  // counting nothing, when that would pass the limit.
  [[nodiscard]] bool charge(std::size_t bytes) noexcept;
  // The heap a string holds beyond its own object (none while it fits inline).
  [[nodiscard]] bool charge_text(const std::string& s) noexcept {
    const auto at = reinterpret_cast<std::uintptr_t>(s.data());
    const auto self = reinterpret_cast<std::uintptr_t>(&s);
    return (at >= self && at < self + sizeof s) || charge(s.capacity() + 1);
  }
  // Every block a parsed value holds, as boost::json lays it out.
  [[nodiscard]] bool charge_value(const boost::json::value& v) noexcept;
  // Makes room for one more element of `v`, doubling its block when full (as
  // push_back would) and counting the new block; false when that would pass the limit.
  template <class U>
  [[nodiscard]] bool make_room(std::vector<U>& v) noexcept {
    if (v.size() < v.capacity()) return true;
    const std::size_t grown = v.capacity() == 0 ? 1 : 2 * v.capacity();
    if (!charge(grown * sizeof(U))) return false;
    v.reserve(grown);
    return true;
  }

  [[nodiscard]] std::size_t used() const noexcept { return limit_ - left_; }
  // "answer larger than its memory limit of 67108864 bytes"
  [[nodiscard]] std::string exceeded() const;

 private:
  std::size_t limit_;
  std::size_t left_;
};

// The value of `text` (one JSON value, whitespace around it allowed), counted
// against `budget`, or the parser's message: boost::json's own for malformed
// text, or the budget's.
[[nodiscard]] std::expected<boost::json::value, std::string> parse_document(
    std::string_view text, Budget& budget, const boost::json::parse_options& options = {});
// The same against a budget of its own of kAnswerLimit.
[[nodiscard]] std::expected<boost::json::value, std::string> parse_document(
    std::string_view text, const boost::json::parse_options& options = {});

// Puts `from` in the place of `out` with its own memory: no copy, where
// `out = std::move(from)` copies when the two were made on different memory.
inline void hand_over(boost::json::value& out, boost::json::value&& from) noexcept {
  std::destroy_at(&out);
  std::construct_at(&out, std::move(from));
}

}  // namespace tolvik::json
