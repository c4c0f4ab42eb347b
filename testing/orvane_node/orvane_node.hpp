// A simulated Orvane node on 127.0.0.1 answering the keeper's JSON-RPC calls
// from a script: getEpochInfo answers in order, then getBlsMerkleRootSignatures
// answers ("Quorum not reached" errors, answers of another epoch, then the full
// answer of the signer set), and getBlsMerkleProof. Every request is recorded.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "testing/http/server.hpp"
#include "testing/orvane_node/signers.hpp"

namespace tolvik::testing::orvane_node {

struct Script {
  std::uint64_t epoch = 7;
  // Slot index of each getEpochInfo answer in turn; the last one repeats.
  std::vector<std::uint64_t> slot_indexes = {10, 20, 40};
  // The first answers to getBlsMerkleRootSignatures: this many quorum errors,
  // then this many answers naming epoch - 1, then the full answer every time.
  std::size_t quorum_not_reached = 0;
  std::size_t other_epoch = 0;
  std::size_t signers = 3;
  std::uint8_t bump = 254;
  std::uint64_t leaf_index = 5;
  std::size_t proof_hashes = 3;
  // Changes the full answer's payload before it is sent (e.g. a malformed key).
  std::function<void(boost::json::object& payload)> tamper_signatures = nullptr;
  // Changes the body of every answer before it is sent, given the request's
  // method (e.g. an error answer, a body that is not JSON).
  std::function<void(const std::string& method, std::string& body)> tamper_body = nullptr;
};

class OrvaneNode {
 public:
  explicit OrvaneNode(Script script);

  [[nodiscard]] std::string url() const { return server_.url(); }
  [[nodiscard]] std::vector<test_http::Request> requests() const { return server_.requests(); }
  // The "method" of every request, in order.
  [[nodiscard]] std::vector<std::string> methods() const;

  // One getEpochInfo answer: the slot index it named and when it was made.
  struct EpochAnswer {
    std::uint64_t slot_index;
    std::chrono::steady_clock::time_point at;
  };
  [[nodiscard]] std::vector<EpochAnswer> epoch_answers() const;

  [[nodiscard]] const Signers& signers() const noexcept { return signers_; }
  [[nodiscard]] const std::array<std::uint8_t, 32>& merkle_root() const noexcept { return merkle_root_; }
  [[nodiscard]] const std::vector<std::array<std::uint8_t, 32>>& proof_hashes() const noexcept {
    return proof_hashes_;
  }

 private:
  test_http::Reply answer(const test_http::Request& request);

  Script script_;
  Signers signers_;
  std::array<std::uint8_t, 32> merkle_root_{};
  std::vector<std::array<std::uint8_t, 32>> proof_hashes_;
  mutable std::mutex mutex_;
  std::vector<EpochAnswer> epoch_answers_;
  std::size_t epoch_reads_ = 0;
  std::size_t signature_reads_ = 0;
  test_http::Server server_;  // last: stops answering before the rest goes away
};

}  // namespace tolvik::testing::orvane_node
