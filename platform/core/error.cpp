/*
 * Builds and prints the service's boxed error: wrap folds an inner error into a flat cause chain,
 * and debug lays out the message and causes through a bounded text.
 */
#include "platform/core/error.hpp"

#include <fmt/format.h>

#include "platform/core/debug.hpp"

namespace tolvik {

Error Error::wrap(std::string message, const Error& inner) {
  std::vector<std::string> chain;
  // The inner message becomes cause 0 and its own causes follow, so nested wraps still give one
  // flat list.
  chain.reserve(inner.causes_.size() + 1);
  chain.push_back(inner.message_);
  chain.insert(chain.end(), inner.causes_.begin(), inner.causes_.end());
  return Error(std::move(message), std::move(chain));
}

std::string Error::debug() const {
  debug::BoundedText out;
  out.raw(message_);
  if (!causes_.empty()) out.raw("\n\nCaused by:");
  for (std::size_t i = 0; i < causes_.size(); ++i) {
    // A lone cause gets no index; with two or more, each line starts with its position.
    out.raw(causes_.size() == 1 ? "\n    " : fmt::format("\n    {}: ", i)).raw(causes_[i]);
  }
  return out.finish();
}

}  // namespace tolvik
