/*
 * Fetches OpenSSL's text for the oldest error queued on the calling thread.
 */
#include "platform/core/openssl_reason.hpp"

#include <openssl/err.h>

namespace tolvik {

std::string openssl_reason() {
  const unsigned long code = ERR_get_error();
  // Clearing drops any later errors, so the next call starts empty.
  ERR_clear_error();
  if (code == 0) return "unknown OpenSSL error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace tolvik
