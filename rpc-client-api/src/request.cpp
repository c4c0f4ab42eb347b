/*
 * Gives each RpcRequest its variant name and wire name, and builds the JSON-RPC request object.
 * Both name tables are built at compile time from the same X-macro list as the Tag enum, with
 * "Custom" first, so a tag's numeric index selects its names directly.
 */
#include "rpc-client-api/src/request.hpp"

#include <array>

#include <boost/json/object.hpp>

#include "platform/core/debug.hpp"

namespace orvane_rpc_client_api::request {
namespace {

// Entry i must hold the name of Tag value i, which the shared macro list and "Custom" at index 0
// keep in step.
constexpr std::array<std::string_view, RpcRequest::kVariants> kVariantNames = {
    "Custom",
#define ORVANE_RPC_REQUEST_NAME(name) #name,
    ORVANE_RPC_REQUEST_VARIANTS(ORVANE_RPC_REQUEST_NAME)
#undef ORVANE_RPC_REQUEST_NAME
};

// Sum of all name lengths, with no separators, so the wire buffer is sized exactly.
constexpr std::size_t kNameBytes = [] {
  std::size_t n = 0;
  for (auto name : kVariantNames) n += name.size();
  return n;
}();

// Wire names, built once at compile time: the variant names with the first
// letter lower-cased, side by side in one buffer.
struct WireNames {
  std::array<char, kNameBytes> bytes{};
  // One more start than names, so entry i+1 ends name i: "custom" spans [0,6) and "deregisterNode"
  // spans [6,20).
  std::array<std::size_t, RpcRequest::kVariants + 1> starts{};
};

constexpr WireNames kWire = [] {
  WireNames w;
  std::size_t at = 0;
  for (std::size_t i = 0; i < kVariantNames.size(); ++i) {
    w.starts[i] = at;
    for (std::size_t j = 0; j < kVariantNames[i].size(); ++j) {
      const char c = kVariantNames[i][j];
      // Only the first character is lower-cased, and only when it is A to Z: "GetEpochInfo"
      // becomes "getEpochInfo".
      w.bytes[at++] = j == 0 && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  w.starts[kVariantNames.size()] = at;
  return w;
}();

}  // namespace

std::string_view RpcRequest::variant_name() const noexcept { return kVariantNames[index()]; }

std::string_view RpcRequest::display() const noexcept {
  // Custom returns the caller's text unchanged instead of the table's "custom".
  if (tag_ == Tag::Custom) return method_;
  const std::size_t i = index();
  return std::string_view(kWire.bytes.data() + kWire.starts[i],
                          kWire.starts[i + 1] - kWire.starts[i]);
}

std::string RpcRequest::debug() const {
  if (tag_ == Tag::Custom) return tolvik::debug::Record("Custom").field("method", method_).finish();
  return std::string(variant_name());
}

boost::json::value build_request_json(const RpcRequest& request, std::uint64_t id,
                                      boost::json::value params) {
  boost::json::object o;
  // Room for exactly the four members written below.
  o.reserve(4);
  o.emplace("jsonrpc", "2.0");
  o.emplace("id", id);
  o.emplace("method", request.display());
  o.emplace("params", std::move(params));
  return o;
}

}  // namespace orvane_rpc_client_api::request
