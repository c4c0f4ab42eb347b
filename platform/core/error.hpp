// The service's boxed error: an outermost message and the chain of its causes.
//
// Display text: the outermost message only.
// Debug text:   the message and, when there are causes, a blank line,
//               "Caused by:" and one line per cause indented by four blanks,
//               numbered from 0 when there are two or more; at most
//               debug::kMaxText bytes, like every debug text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tolvik {

class Error {
 public:
  explicit Error(std::string message, std::vector<std::string> causes = {})
      : message_(std::move(message)), causes_(std::move(causes)) {}

  // A new error whose cause chain is `inner`'s message followed by its causes.
  [[nodiscard]] static Error wrap(std::string message, const Error& inner);

  [[nodiscard]] const std::string& display() const noexcept { return message_; }
  [[nodiscard]] const std::vector<std::string>& causes() const noexcept { return causes_; }
  [[nodiscard]] std::string debug() const;

 private:
  std::string message_;
  std::vector<std::string> causes_;
};

inline std::string debug_text(const Error& e) { return e.debug(); }

}  // namespace tolvik
