/*
 * Runs one triggered epoch's collection. It POSTs getBlsMerkleRootSignatures, retrying after a
 * pause while the answer contains the quorum marker or names another epoch. It then decodes the
 * base58 keys and signatures, aggregates each set, and POSTs getBlsMerkleProof for the aggregate
 * key. Finally it spawns the Sui update and ends the process. quorum_warning and its helpers quote
 * a node answer in a chat message cut to the character limit without splitting a UTF-8 character
 * or a JSON escape.
 */
#include "src/processors/signature_collection.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include "bls/sdk/src/bls_pubkey.hpp"
#include "bls/sdk/src/bls_signature.hpp"
#include "platform/base58/base58.hpp"
#include "platform/core/duration.hpp"
#include "platform/json/read.hpp"
#include "platform/log/log.hpp"
#include "rpc-client-api/src/request.hpp"
#include "src/models/rpc_model.hpp"
#include "src/processors/orvane_epoch_poller.hpp"
#include "src/runtime.hpp"

namespace tolvik::processors::orvane_epoch_poller {
namespace {

namespace asio = boost::asio;
using orvane_bls_sdk::BlsPubkey;
using orvane_bls_sdk::BlsSignature;
using orvane_rpc_client_api::request::RpcRequest;
using Bytes32 = std::array<std::uint8_t, 32>;

// Searched for in the compact serialization of the whole answer, wherever it occurs, not in one
// member.
constexpr std::string_view kQuorumMarker = "Quorum not reached";

// A failed send is only logged; the caller carries on as if the message had gone.
void notify(const async::Sender& notifications, std::string text) {
  if (auto sent = notifications.send(std::move(text)); !sent) {
    log::error(kLogTarget, "Failed to send discord message to publisher due to: {}",
               async::display(sent.error()));
  }
}

// Suspends only the calling coroutine, on its own executor; other work there keeps running.
asio::awaitable<void> pause(std::chrono::milliseconds d) {
  asio::steady_timer timer(co_await asio::this_coro::executor, d);
  co_await timer.async_wait(asio::use_awaitable);
}

// The HTTP client's error with its cause as the chain.
Error boxed(const http::Error& e) {
  // With a cause, that cause becomes the single element of the error's chain.
  if (!e.cause()) return Error(e.display());
  return Error(e.display(), {*e.cause()});
}

// A body that does not read as the expected JSON: the HTTP client's
// body-decoding error, with the reader's error as its cause.
Error decoding_error(const Collection& c, const json::Error& reader) {
  // The URL passes through the client's redact before it goes into the error text.
  return boxed(http::Error(http::ErrorKind::Decode, http::Client::redact(*c.orvane_rpc_url),
                           reader.display()));
}

// POSTs a cross-chain request; the status is not examined, only the body counts.
asio::awaitable<std::expected<std::string, Error>> post(const Collection& c, std::string body) {
  const std::vector<http::Header> headers{{"content-type", "application/json"}};
  auto answer = co_await c.client->post(*c.orvane_rpc_url, std::move(body), headers);
  if (!answer) co_return std::unexpected(boxed(answer.error()));
  co_return std::move(answer->body);
}

// The bytes of a base58 text that must decode to exactly N bytes.
template <std::size_t N>
std::expected<std::array<std::uint8_t, N>, Error> decode_exact(std::string_view text,
                                                               std::string_view what) {
  // A text decoding to the wrong number of bytes fails here just as invalid base58 does, with
  // `what` naming the field.
  auto bytes = base58::decode_exact<N>(text);
  if (!bytes) {
    return std::unexpected(
        Error(fmt::format("invalid {}: {}", what, base58::message(bytes.error()))));
  }
  return *bytes;
}

// Fails on the first text that does not decode, so later texts are not looked at; an empty list
// gives an empty vector.
template <class T, std::size_t N>
std::expected<std::vector<T>, Error> decode_all(const std::vector<std::string>& texts,
                                                std::string_view what) {
  std::vector<T> out;
  out.reserve(texts.size());
  for (const auto& t : texts) {
    auto bytes = decode_exact<N>(t, what);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    out.emplace_back(*bytes);
  }
  return out;
}

// The pointers point into `values`, which must outlive them and must not grow while they are used.
template <class T>
std::vector<const T*> pointers(const std::vector<T>& values) {
  std::vector<const T*> out;
  out.reserve(values.size());
  for (const auto& v : values) out.push_back(&v);
  return out;
}

// Everything the detached Sui update needs, held by value so the task owns it after hand_off's
// frame is gone; the writer is a clone.
struct Handoff {
  utils::sui_merkle_updater::SuiMerkleUpdater sui_updater;
  std::vector<Bytes32> proof_hashes;
  std::uint64_t epoch;
  Bytes32 merkle_root;
  std::uint64_t leaf_index;
  BlsPubkey aggregate_pubkey;
  BlsSignature aggregate_signature;
  std::uint8_t bump;
};

// Runs detached, so its failure is only logged and changes neither the poller nor the exit status.
asio::awaitable<void> update_sui(Handoff h) {
  auto updated = co_await h.sui_updater.update_sui_merkle_root_state(
      std::move(h.proof_hashes), h.epoch, h.merkle_root, h.aggregate_pubkey.bytes,
      h.aggregate_signature.bytes, static_cast<std::uint32_t>(h.leaf_index), h.bump);
  if (!updated) {
    log::error(kLogTarget, "Failed to udpate sui merkle root state: {}", updated.error().debug());
  }
}

// Decodes and aggregates a quorum's answer, fetches the proof, starts the Sui
// update and ends the process. Returns only with an error.
asio::awaitable<Error> hand_off(const Collection& c,
                                const orvane_cross_chain_core_primitives::rpc::request::
                                    GetBlsMerkleRootSignaturesResponse& payload) {
  // Each public key must decode to exactly 64 bytes and each signature to 32; one bad entry fails
  // the whole hand-off.
  auto pubkeys = decode_all<BlsPubkey, 64>(payload.bls_pubkeys, "BLS public key");
  if (!pubkeys) co_return std::move(pubkeys.error());
  auto signatures = decode_all<BlsSignature, 32>(payload.bls_signatures, "BLS signature");
  if (!signatures) co_return std::move(signatures.error());

  const auto pubkey_refs = pointers(*pubkeys);
  // An aggregation error becomes the returned error's text.
  auto aggregate_pubkey = orvane_bls_sdk::BlsPubkeyExt::aggregate(pubkey_refs);
  if (!aggregate_pubkey) co_return Error(std::string(orvane_bls_sdk::display(aggregate_pubkey.error())));
  const auto signature_refs = pointers(*signatures);
  auto aggregate_signature = orvane_bls_sdk::BlsSignatureExt::aggregate(signature_refs);
  if (!aggregate_signature) {
    co_return Error(std::string(orvane_bls_sdk::display(aggregate_signature.error())));
  }

  // The proof is requested for the aggregate public key, sent as its display text in the single
  // parameter.
  auto body = co_await post(c, cross_chain_request(RpcRequest::GetBlsMerkleProof.display(),
                                                   aggregate_pubkey->display()));
  if (!body) co_return std::move(body.error());
  auto proof = models::rpc_model::read_proof_answer(*body);
  if (!proof) co_return decoding_error(c, proof.error());
  auto proof_hashes = decode_all<Bytes32, 32>(proof->result.value.proof_hashes, "proof hash");
  if (!proof_hashes) co_return std::move(proof_hashes.error());
  auto merkle_root = decode_exact<32>(payload.merkle_root, "merkle root");
  if (!merkle_root) co_return std::move(merkle_root.error());

  // The Sui update starts on the task executor and runs alongside the pause below.
  asio::co_spawn(c.task_executor,
                 update_sui(Handoff{
                     .sui_updater = c.sui_updater->clone(),
                     .proof_hashes = std::move(*proof_hashes),
                     .epoch = c.latest_finalized_epoch,
                     .merkle_root = *merkle_root,
                     .leaf_index = proof->result.value.leaf_index,
                     .aggregate_pubkey = *aggregate_pubkey,
                     .aggregate_signature = *aggregate_signature,
                     .bump = payload.bump,
                 }),
                 asio::detached);
  // The process ends 10 seconds later whether or not the update has finished, with status 0 either
  // way.
  co_await pause(kExitDelay);
  end_process(0);
}

// A byte of the form 10xxxxxx, which only continues a multi-byte UTF-8 character.
bool continuation_byte(char c) noexcept { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// The number of characters (code points) of UTF-8 `text`.
std::size_t characters(std::string_view text) noexcept {
  // Each lead byte is counted once, so a two-byte character such as é counts 1.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !continuation_byte(c); }));
}

// The length of the JSON escape that `text` begins with (2 for \n, 6 for \u0001),
// or 0 where it begins with none.
std::size_t escape_length(std::string_view text) noexcept {
  if (text.size() < 2 || text[0] != '\\') return 0;
  if (std::string_view(R"("\/bfnrt)").find(text[1]) != std::string_view::npos) return 2;
  constexpr std::string_view kHex = "0123456789abcdefABCDEF";
  const bool hex4 = text.size() >= 6 && text[1] == 'u' &&
                    text.substr(2, 4).find_first_not_of(kHex) == std::string_view::npos;
  return hex4 ? 6 : 0;
}

}  // namespace

std::string quorum_warning(std::uint64_t epoch, std::string_view answer) {
  std::string text = fmt::format(
      "__**WARNING**__ Orvane epoch progressed to: {} but quorum not reached. Rpc Response: `",
      epoch);
  // A backtick would end the code span and let the rest of the answer restyle
  // the message; the JSON escape means the same character.
  constexpr std::string_view kTick = "\\u0060";
  constexpr std::string_view kCut = "…";
  // The room left for the answer: the closing backtick follows it.
  const std::size_t room = kChatLimit - characters(text) - 1;
  const auto ticks = static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '`'));
  // Each backtick grows by 5 characters when escaped; example: 100 characters with 2 backticks
  // need 110, so the answer is whole when room is at least 110.
  const bool whole = characters(answer) + ticks * (kTick.size() - 1) <= room;
  // When cut, one character of room is kept for the ellipsis, which is one character but three
  // bytes.
  std::size_t left = whole ? room : room - characters(kCut);
  // Whole characters and whole escapes only (the answer's own and the backticks'):
  // a cut never splits any of them.
  for (std::size_t i = 0; i < answer.size();) {
    // A backtick never starts an escape, so it always takes the byte-by-byte branch.
    const bool tick = answer[i] == '`';
    std::size_t n = escape_length(answer.substr(i));
    std::size_t width = n;  // an escape is ASCII: a character a byte
    // Outside an escape, a step takes a lead byte and its continuation bytes, so a multi-byte
    // character is kept or dropped whole at width 1.
    if (n == 0) {
      n = 1;
      while (i + n < answer.size() && continuation_byte(answer[i + n])) ++n;
      width = tick ? kTick.size() : 1;
    }
    // The first step that does not fit ends the copy even if a narrower later step would fit; with
    // 3 left, a backtick (6) stops it.
    if (width > left) break;
    left -= width;
    text += tick ? kTick : answer.substr(i, n);
    i += n;
  }
  if (!whole) text += kCut;
  text += '`';
  return text;
}

// The parameter is always sent as a JSON string, so an epoch goes as "42", not 42.
std::string cross_chain_request(std::string_view method, std::string param) {
  boost::json::array params;
  params.emplace_back(std::move(param));
  return boost::json::serialize(orvane_rpc_client_api::request::build_request_json(
      RpcRequest::Custom(method), 1, std::move(params)));
}

asio::awaitable<std::expected<void, Error>> collect_signatures(Collection c) {
  // Formatted once; every attempt sends the same request body.
  const std::string epoch_text = std::to_string(c.latest_finalized_epoch);
  // From retries 0 this allows 11 attempts; each of the two retry paths adds 1 and pauses 500 ms.
  while (c.retries <= kRetryLimit) {
    auto body = co_await post(
        c, cross_chain_request(RpcRequest::GetBlsMerkleRootSignatures.display(), epoch_text));
    // A failed request ends the collection at once; only the quorum and epoch cases are retried.
    if (!body) co_return std::unexpected(std::move(body.error()));
    auto parsed = json::from_text<boost::json::value>(*body);
    if (!parsed) co_return std::unexpected(decoding_error(c, parsed.error()));

    // Whitespace in the node's body does not affect the marker search, and the warning quotes this
    // compact form.
    const std::string compact = boost::json::serialize(*parsed);
    // Any answer whose compact text contains the marker is retried without decoding the envelope.
    if (compact.find(kQuorumMarker) != std::string::npos) {
      notify(*c.notifications, quorum_warning(c.latest_finalized_epoch, compact));
      c.retries += 1;
      log::warn(kLogTarget, "Epoch progressed but quorum not reached. Retrying...");
      co_await pause(kRetryPause);
      continue;
    }

    // Converted from the parsed value, not from the body: the reader's own error.
    auto answer = models::rpc_model::read_signatures_answer(*parsed);
    // The reader's error stands alone here, without the HTTP decoding wrapper used when the body
    // is not JSON.
    if (!answer) co_return std::unexpected(Error(answer.error().display()));
    const auto& payload = answer->result.value;
    // An answer for another epoch is handled like a missing quorum: warned about, counted and
    // retried.
    if (payload.epoch != c.latest_finalized_epoch) {
      notify(*c.notifications,
             fmt::format("__**WARNING**__ Bls merkle root signatures' epoch differs from the latest "
                         "finalized orvane epoch. [Latest finalized orvane epoch: {}] [Bls "
                         "Signature response epoch: {}]",
                         c.latest_finalized_epoch, payload.epoch));
      c.retries += 1;
      log::warn(kLogTarget,
                "Bls merkle root signatures' epoch differs from the latest finalized orvane "
                "epoch. RETRYING...");
      co_await pause(kRetryPause);
      continue;
    }

    log::info(kLogTarget, "Time taken for VELKs to reach quorum: {}",
              format_duration(std::chrono::steady_clock::now() - c.trigger_instant));
    // hand_off returns only with an error; on success it ends the process, so this returns only
    // that error.
    co_return std::unexpected(co_await hand_off(c, payload));
  }

  // Reached only after every attempt hit the quorum or epoch case; the return below is normal, so
  // the poller goes on polling.
  log::error(kLogTarget, "Failed to update merkle root state after {} retries", kRetryLimit);
  notify(*c.notifications,
         fmt::format("__**ERROR**__ Failed to update merkle root state after {} retries. "
                     "[Abandoning this epoch until scientists have a fix]",
                     kRetryLimit));
  co_return std::expected<void, Error>{};
}

}  // namespace tolvik::processors::orvane_epoch_poller
