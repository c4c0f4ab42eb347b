/*
 * Implements the simulated node as a handler installed on an embedded test HTTP server. Each
 * JSON-RPC body is parsed, dispatched on its method name, and answered from the Script and from
 * counters kept under mutex_. Fixed byte patterns for the merkle root and proof hashes are built
 * once in the constructor, so tests can compare against merkle_root() and proof_hashes(). After
 * answer() builds a reply, tamper_body, if set, may rewrite its body.
 */
#include "testing/orvane_node/orvane_node.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include "platform/base58/base58.hpp"

namespace tolvik::testing::orvane_node {
namespace {

namespace json = boost::json;

// Wraps value in the result envelope, together with a context holding the given slot and echoing
// the request id.
json::value rpc_result(const json::value& id, json::value value, std::uint64_t slot) {
  return {{"jsonrpc", "2.0"},
          {"result", {{"context", {{"slot", slot}, {"apiVersion", "2.1.6"}}}, {"value", std::move(value)}}},
          {"id", id}};
}

template <std::size_t N>
json::array base58_list(const std::vector<std::array<std::uint8_t, N>>& items) {
  json::array out;
  out.reserve(items.size());
  for (const auto& b : items) out.emplace_back(base58::encode(b));
  return out;
}

// The "method" of a request body; empty when it has none.
std::string method_of(std::string_view body) {
  boost::system::error_code ec;
  // Parse errors and bodies that are not objects give an empty method rather than throwing.
  const auto v = json::parse(body, ec);
  const auto* m = (!ec && v.is_object()) ? v.as_object().if_contains("method") : nullptr;
  return m && m->is_string() ? std::string(m->get_string()) : std::string();
}

}  // namespace

// signers_ is built from script_.signers, which relies on script_ being declared before signers_.
// The handler captures this.
OrvaneNode::OrvaneNode(Script script) : script_(std::move(script)), signers_(make_signers(script_.signers)) {
  for (std::size_t i = 0; i < 32; ++i) merkle_root_[i] = static_cast<std::uint8_t>(0xa0 + i);
  for (std::size_t h = 0; h < script_.proof_hashes; ++h) {
    std::array<std::uint8_t, 32> hash{};
    // Hash h holds the bytes h*32 through h*32+31, each cut to 8 bits; for example, hash 1 starts
    // with 32.
    for (std::size_t i = 0; i < 32; ++i) hash[i] = static_cast<std::uint8_t>(h * 32 + i);
    proof_hashes_.push_back(hash);
  }
  server_.set_handler([this](const test_http::Request& r) {
    auto reply = answer(r);
    if (script_.tamper_body) script_.tamper_body(method_of(r.body), reply.body);
    return reply;
  });
}

std::vector<std::string> OrvaneNode::methods() const {
  std::vector<std::string> out;
  // Re-parses each recorded body, so requests that are not JSON appear as empty strings.
  for (const auto& r : server_.requests()) out.push_back(method_of(r.body));
  return out;
}

std::vector<OrvaneNode::EpochAnswer> OrvaneNode::epoch_answers() const {
  std::lock_guard lock(mutex_);
  return epoch_answers_;
}

test_http::Reply OrvaneNode::answer(const test_http::Request& request) {
  boost::system::error_code ec;
  const auto body = json::parse(request.body, ec);
  // A missing id becomes JSON null in the answer.
  if (ec || !body.is_object()) return test_http::Reply::json(R"({"error":"bad request"})", 400);
  const auto& call = body.as_object();
  const json::value id = call.contains("id") ? call.at("id") : json::value();
  const auto method = call.contains("method") && call.at("method").is_string()
                          ? std::string(call.at("method").get_string())
                          : std::string();

  // The handler runs on the server's strand while tests read epoch_answers() from other threads,
  // so all counters are read and written under this lock.
  std::lock_guard lock(mutex_);
  // Computed before this call's counter is incremented. For example, after 2 epoch reads and 1
  // signature read the slot is 1003.
  const std::uint64_t slot = 1000 + epoch_reads_ + signature_reads_;
  if (method == "getEpochInfo") {
    const auto& slots = script_.slot_indexes;
    // With {10, 20, 40}, reads 0, 1 and 2 get 10, 20 and 40, and every later read gets 40. An
    // empty list gives 0. With epoch 7 and index 20, absoluteSlot is 468 and blockHeight is 440.
    const std::uint64_t index = slots.empty() ? 0 : slots[std::min(epoch_reads_, slots.size() - 1)];
    ++epoch_reads_;
    epoch_answers_.push_back({index, std::chrono::steady_clock::now()});
    const json::value info = {{"epoch", script_.epoch},       {"slotIndex", index},
                              {"slotsInEpoch", 64},           {"absoluteSlot", script_.epoch * 64 + index},
                              {"blockHeight", script_.epoch * 60 + index}, {"transactionCount", 1234}};
    return test_http::Reply::json(json::serialize(json::value{{"jsonrpc", "2.0"}, {"result", info}, {"id", id}}));
  }
  if (method == "getBlsMerkleRootSignatures") {
    // n counts earlier calls. With quorum_not_reached 2 and other_epoch 1, calls 0 and 1 return
    // errors, call 2 names epoch - 1, and call 3 onward gets the full answer. Only full answers
    // pass through tamper_signatures.
    const std::size_t n = signature_reads_++;
    if (n < script_.quorum_not_reached) {
      return test_http::Reply::json(json::serialize(json::value{
          {"jsonrpc", "2.0"},
          {"error", {{"code", -32000}, {"message", fmt::format("Quorum not reached for epoch {}", script_.epoch)}}},
          {"id", id}}));
    }
    const bool other = n < script_.quorum_not_reached + script_.other_epoch;
    json::object payload{{"merkle_root", base58::encode(merkle_root_)},
                         {"epoch", other ? script_.epoch - 1 : script_.epoch},
                         {"bls_pubkeys", base58_list(signers_.pubkeys)},
                         {"bls_signatures", base58_list(signers_.signatures)},
                         {"bump", script_.bump}};
    if (!other && script_.tamper_signatures) script_.tamper_signatures(payload);
    return test_http::Reply::json(json::serialize(rpc_result(id, std::move(payload), slot)));
  }
  // The proof answer is the same on every call and advances no counter.
  if (method == "getBlsMerkleProof") {
    json::object payload{{"leaf_index", script_.leaf_index},
                         {"proof_hashes", base58_list(proof_hashes_)},
                         {"epoch", script_.epoch}};
    return test_http::Reply::json(json::serialize(rpc_result(id, std::move(payload), slot)));
  }
  // Any other method, including an empty one, gets a method-not-found error.
  return test_http::Reply::json(json::serialize(json::value{
      {"jsonrpc", "2.0"}, {"error", {{"code", -32601}, {"message", "Method not found"}}}, {"id", id}}));
}

}  // namespace tolvik::testing::orvane_node
