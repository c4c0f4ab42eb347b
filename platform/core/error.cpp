#include "platform/core/error.hpp"

#include <fmt/format.h>

namespace tolvik {

Error Error::wrap(std::string message, const Error& inner) {
  std::vector<std::string> chain;
  chain.reserve(inner.causes_.size() + 1);
  chain.push_back(inner.message_);
  chain.insert(chain.end(), inner.causes_.begin(), inner.causes_.end());
  return Error(std::move(message), std::move(chain));
}

std::string Error::debug() const {
  std::string out = message_;
  if (causes_.empty()) return out;
  out += "\n\nCaused by:";
  if (causes_.size() == 1) {
    out += "\n    " + causes_.front();
    return out;
  }
  for (std::size_t i = 0; i < causes_.size(); ++i) {
    fmt::format_to(std::back_inserter(out), "\n    {}: {}", i, causes_[i]);
  }
  return out;
}

}  // namespace tolvik
