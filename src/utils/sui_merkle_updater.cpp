/*
 * Writes a merkle root state to Sui through a shared JSON-RPC client built once by create. Each
 * update re-parses the stored ids and key. It then loops: ask the gas price, build the Move call
 * from nine checked JSON arguments, sign its BCS bytes and execute them, until the node answers.
 * The answer is logged, and a success is also sent to the chat queue. update_sui_merkle_root_state
 * wraps submit to turn a failed allocation into an error value.
 */
#include "src/utils/sui_merkle_updater.hpp"

#include <fmt/format.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <new>

#include "platform/core/debug.hpp"
#include "platform/core/duration.hpp"
#include "platform/log/log.hpp"
#include "platform/sui/json_rpc_client.hpp"
#include "platform/sui/keys.hpp"
#include "platform/sui/move_call_builder.hpp"

namespace tolvik::utils::sui_merkle_updater {
namespace {

namespace json = boost::json;
constexpr std::string_view kTarget = "tolvik::utils::sui_merkle_updater";
// Pause only after a failed execution; a failed build is retried with no pause.
constexpr auto kExecutionRetryPause = std::chrono::milliseconds(300);

// One JSON number per byte, in order: {0x01, 0xff} becomes [1, 255].
template <std::size_t N>
json::array numbers(const std::array<std::uint8_t, N>& bytes) {
  json::array out;
  out.reserve(N);
  for (const auto b : bytes) out.emplace_back(b);
  return out;
}

// `what` names the field in the error, next to the quoted text and the parser's message.
std::expected<sui::ObjectId, Error> parse_id(std::string_view what, std::string_view text) {
  auto id = sui::ObjectId::parse(text);
  if (!id) {
    return std::unexpected(Error(fmt::format("invalid {} object id {}: {}", what,
                                             debug::quoted(text), sui::message(id.error()))));
  }
  return *id;
}

// The nine call arguments, each through the argument value check.
std::expected<std::vector<sui::SuiJsonValue>, Error> call_arguments(
    const sui::ObjectId& cap, const sui::ObjectId& bank, std::uint64_t epoch,
    const std::array<std::uint8_t, 32>& merkle_root, std::uint32_t leaf_index,
    const std::vector<std::array<std::uint8_t, 32>>& proof_hashes,
    const std::array<std::uint8_t, 64>& aggregate_public_key,
    const std::array<std::uint8_t, 32>& aggregate_signature, std::uint8_t bump) {
  // Values are pushed in the Move function's parameter order: cap, bank, epoch, root, leaf index,
  // proofs, key, signature, bump. Integers go as decimal strings and byte arrays as number arrays.
  // std::to_string promotes the uint8_t bump, so bump 7 becomes "7", not a character.
  json::array proofs;
  for (const auto& h : proof_hashes) proofs.emplace_back(numbers(h));
  std::vector<json::value> values;
  values.emplace_back(cap.to_string());
  values.emplace_back(bank.to_string());
  values.emplace_back(std::to_string(epoch));
  values.emplace_back(numbers(merkle_root));
  values.emplace_back(std::to_string(leaf_index));
  values.emplace_back(std::move(proofs));
  values.emplace_back(numbers(aggregate_public_key));
  values.emplace_back(numbers(aggregate_signature));
  values.emplace_back(std::to_string(bump));
  std::vector<sui::SuiJsonValue> out;
  // The first value the check rejects ends the build with its error; the values already checked
  // are dropped.
  for (auto& v : values) {
    auto checked = sui::SuiJsonValue::make(std::move(v));
    if (!checked) return std::unexpected(checked.error());
    out.push_back(std::move(*checked));
  }
  return out;
}

}  // namespace

// Links the base58 digest under kExplorerBase; elapsed is shown through format_duration.
std::string success_text(std::uint64_t epoch, std::chrono::nanoseconds elapsed,
                         std::string_view digest) {
  return fmt::format(
      "__**SUI**__ merkle root updated at this transaction for epoch: {} in: {} [Sui "
      "transaction](<{}/txblock/{}>)",
      epoch, format_duration(elapsed), kExplorerBase, digest);
}

SuiMerkleUpdater::SuiMerkleUpdater(std::shared_ptr<sui::Client> sui_client,
                                   std::string keeper_keypair, std::string package_id,
                                   std::string bank_id, std::string bank_owner_cap_id,
                                   std::string one_time_witness, async::Sender notification_sender)
    : sui_client_(std::move(sui_client)),
      keeper_keypair_(std::move(keeper_keypair)),
      package_id_(std::move(package_id)),
      bank_id_(std::move(bank_id)),
      bank_owner_cap_id_(std::move(bank_owner_cap_id)),
      one_time_witness_(std::move(one_time_witness)),
      notification_sender_(std::move(notification_sender)) {}

boost::asio::awaitable<std::expected<SuiMerkleUpdater, Error>> SuiMerkleUpdater::create(
    std::string sui_rpc_url, std::string sui_keeper_keypair, std::string sui_package_id,
    std::string sui_bank, std::string sui_bank_owner_cap, std::string sui_one_time_witness,
    async::Sender notification_sender) {
  // A failed connect passes the client's error through unchanged.
  auto client = co_await sui::JsonRpcClient::connect(std::move(sui_rpc_url),
                                                     sui::ClientOptions{std::chrono::seconds(60)});
  if (!client) co_return std::unexpected(client.error());
  co_return SuiMerkleUpdater(std::move(*client), std::move(sui_keeper_keypair),
                             std::move(sui_package_id), std::move(sui_bank),
                             std::move(sui_bank_owner_cap), std::move(sui_one_time_witness),
                             std::move(notification_sender));
}

boost::asio::awaitable<std::expected<void, Error>> SuiMerkleUpdater::update_sui_merkle_root_state(
    std::vector<std::array<std::uint8_t, 32>> proof_hashes, std::uint64_t epoch,
    std::array<std::uint8_t, 32> merkle_root, std::array<std::uint8_t, 64> aggregate_public_key,
    std::array<std::uint8_t, 32> aggregate_signature, std::uint32_t leaf_index,
    std::uint8_t bump) const {
  // The update runs as a detached task, which would drop an exception unseen:
  // a failed allocation (a large answer under a memory limit) becomes its error.
  try {
    // Only std::bad_alloc is caught here; any other exception leaves this coroutine.
    co_return co_await submit(std::move(proof_hashes), epoch, merkle_root, aggregate_public_key,
                              aggregate_signature, leaf_index, bump);
  } catch (const std::bad_alloc&) {
  }
  // Reached only through the catch above.
  co_return std::unexpected(Error("out of memory"));
}

boost::asio::awaitable<std::expected<void, Error>> SuiMerkleUpdater::submit(
    std::vector<std::array<std::uint8_t, 32>> proof_hashes, std::uint64_t epoch,
    std::array<std::uint8_t, 32> merkle_root, std::array<std::uint8_t, 64> aggregate_public_key,
    std::array<std::uint8_t, 32> aggregate_signature, std::uint32_t leaf_index,
    std::uint8_t bump) const {
  // Taken before any parsing, so the reported time covers every attempt and pause.
  const auto start = std::chrono::steady_clock::now();

  // The ids are parsed on each update, not in create, so a malformed id first shows at an update.
  const auto package = parse_id("package", package_id_);
  if (!package) co_return std::unexpected(package.error());
  const auto bank = parse_id("bank", bank_id_);
  if (!bank) co_return std::unexpected(bank.error());
  const auto cap = parse_id("bank owner cap", bank_owner_cap_id_);
  if (!cap) co_return std::unexpected(cap.error());

  // Only the address from the parsed key is used as the call's sender.
  const auto key = sui::KeyPair::from_sui_private_key(keeper_keypair_);
  if (!key) co_return std::unexpected(Error(key.error().message()));
  const auto sender = key->address();

  auto& client = *sui_client_;
  sui::ExecutionResponse answer;
  for (;;) {
    // Asked anew on each attempt, so a retried call carries the current price; a failure here is
    // not retried.
    auto price = co_await client.reference_gas_price();
    if (!price) co_return std::unexpected(price.error());

    // The package id in hex plus the witness name: "0x<hex>::liquidity_pool::<witness>".
    const auto type_argument =
        fmt::format("0x{}::liquidity_pool::{}", sui::to_hex(package->bytes), one_time_witness_);
    // Rebuilt on each attempt, because the request takes the arguments by move.
    auto arguments = call_arguments(*cap, *bank, epoch, merkle_root, leaf_index, proof_hashes,
                                    aggregate_public_key, aggregate_signature, bump);
    if (!arguments) co_return std::unexpected(arguments.error());

    sui::MoveCallRequest request{sender,           *package,
                                 "liquidity_pool", "update_merkle_root_state",
                                 {type_argument},  std::move(*arguments),
                                 kGasBudget,       *price};
    auto tx = co_await sui::build_move_call(client, std::move(request));
    if (!tx) {
      log::error(kTarget, "Failed to build transaction data for updating SUI merkle root state: {}",
                 tx.error().display());
      // Retries at once; only a failed price query or a node answer leaves the loop.
      continue;
    }

    // The signed bytes are the same bytes sent, and the keeper's one signature is all that is
    // sent.
    auto bytes = sui::to_bcs(*tx);
    auto signature = sui::serialized_signature(*key, bytes);
    std::vector<sui::Bytes> signatures;
    signatures.push_back(std::move(signature));
    auto executed = co_await client.execute_transaction(std::move(bytes), std::move(signatures));
    if (!executed) {
      log::error(kTarget, "Failed to send update merkle root transaction on SUI chain due to: {}",
                 executed.error().display());
      // The timer runs on this coroutine's executor, so the wait suspends the task without
      // blocking a thread.
      boost::asio::steady_timer pause(co_await boost::asio::this_coro::executor,
                                      kExecutionRetryPause);
      co_await pause.async_wait(boost::asio::use_awaitable);
      continue;
    }
    // The only way out of the loop with an answer.
    answer = std::move(*executed);
    break;
  }

  const auto digest = sui::to_base58(answer.digest);
  // Any status other than "success" is only logged with its digest; the update still returns
  // success, so nothing here submits it again.
  if (answer.status != "success") {
    log::error(
        kTarget,
        "SUI update merkle root transaction submitted but failed at this transaction digest: {}",
        digest);
    co_return std::expected<void, Error>{};
  }
  // Elapsed runs from the start of submit, so it includes every retry and pause.
  const auto text = success_text(epoch, std::chrono::steady_clock::now() - start, digest);
  log::info(kTarget, "{}", text);
  // A failed hand-off to the chat publisher is logged and does not fail the update.
  if (auto sent = notification_sender_.send(text); !sent) {
    log::error(kTarget, "Failed to send discord message to publisher due to: {}",
               async::display(sent.error()));
  }
  co_return std::expected<void, Error>{};
}

}  // namespace tolvik::utils::sui_merkle_updater
