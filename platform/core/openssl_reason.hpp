// OpenSSL's own words for why a call failed.
#pragma once

#include <string>

namespace tolvik {

// The reason of the oldest error OpenSSL has queued on this thread, or
// "unknown OpenSSL error" when none is queued. Empties the thread's queue.
[[nodiscard]] std::string openssl_reason();

}  // namespace tolvik
