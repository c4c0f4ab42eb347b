// With OpenSSL configured to load only a provider that does not exist, it can
// neither hash nor set up TLS. Every step that needs it gives an error naming
// the cause, up to the source-chain client's build; nothing aborts. CTest runs
// these tests with OPENSSL_CONF at testing/openssl/missing_provider.cnf.
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/http/client.hpp"
#include "rpc-client/src/http_sender.hpp"
#include "rpc-client/src/nonblocking/rpc_client.hpp"
#include "sdk/src/feature_set.hpp"
#include "sdk/src/sha256_hasher.hpp"
#include "sdk/src/version.hpp"

namespace {

using namespace std::chrono_literals;

// The error's text, or "built" when there is none.
template <class T, class E>
std::string outcome(const std::expected<T, E>& r) {
  return r ? "built" : r.error().display();
}

TEST(MissingProvider, every_step_that_needs_the_backend_names_the_cause) {
  const char* conf = std::getenv("OPENSSL_CONF");
  if (conf == nullptr || !std::string_view(conf).ends_with("missing_provider.cnf")) {
    GTEST_SKIP() << "run through CTest, which sets OPENSSL_CONF";
  }
  // OpenSSL's own text follows each prefix ("error:<code>:<library>::<reason>").
  const struct {
    const char* step;
    std::function<std::string()> outcome;
    const char* prefix;
  } cases[] = {
      {"Hasher",
       [] {
         orvane_sha256_hasher::Hasher hasher;
         hasher.hash(std::span<const std::uint8_t>());
         return outcome(std::move(hasher).result());
       },
       "SHA-256 unavailable: error:"},
      {"feature names", [] { return outcome(orvane_feature_set::FEATURE_NAMES()); },
       "SHA-256 unavailable: error:"},
      {"feature-set identity", [] { return outcome(orvane_feature_set::ID()); },
       "SHA-256 unavailable: error:"},
      {"client version", [] { return outcome(orvane_version::Version::default_version()); },
       "SHA-256 unavailable: error:"},
      {"HTTP client", [] { return outcome(tolvik::http::Client::build()); },
       "builder error: the TLS context cannot be set up: error:"},
      {"source-chain client",
       [] {
         return outcome(
             orvane_rpc_client::nonblocking::rpc_client::RpcClient::create("http://127.0.0.1:1"));
       },
       "builder error: client version: SHA-256 unavailable: error:"},
  };
  for (const auto& c : cases) {
    const std::string text = c.outcome();
    EXPECT_TRUE(text.starts_with(c.prefix) && text.size() > std::string_view(c.prefix).size())
        << c.step << ": " << text;
  }
}

}  // namespace
