/*
 * Holds the table of known feature descriptions and derives two cached values from it.
 * FEATURE_NAMES maps each description's SHA-256 id back to its text, and ID hashes all those ids,
 * sorted, into one 32-byte identity. Both are built on first call inside function-local statics,
 * so the work runs once even with concurrent callers, and later calls return the same object. ID
 * is derived from FEATURE_NAMES, and a hashing failure in either becomes its permanent result.
 */
#include "sdk/src/feature_set.hpp"

#include <algorithm>
#include <cstring>

#include "sdk/src/sha256_hasher.hpp"

namespace orvane_feature_set {
namespace {

// The runtime changes this client knows about. A feature's id is the SHA-256
// of its description, so the table stays reproducible from the text alone.
constexpr std::string_view kDescriptions[] = {
    "deprecate unused rewards sysvar",
    "secp256k1_recover syscall",
    "add alt_bn128 compression syscalls",
    "stake history sysvar",
    "fees sysvar",
    "recent blockhashes sysvar",
    "epoch schedule sysvar",
    "alt_bn128 pairing syscall",
    "poseidon hash syscall",
    "blake3 syscall",
    "keccak256 syscall",
    "curve25519 syscalls",
    "big modular exponentiation syscall",
    "get_sysvar syscall",
    "remaining compute units syscall",
    "last restart slot sysvar",
    "epoch rewards sysvar",
    "stack frame gaps",
    "program runtime v2 loader",
    "upgradeable loader close instruction",
    "loader v4 deployments",
    "bpf account data direct mapping",
    "bpf stack frame size checks",
    "instruction data length limits",
    "transaction account lock limit",
    "compute budget program",
    "request heap frame instruction",
    "loaded accounts data size limit",
    "priority fee computation",
    "fee rate governor",
    "vote state v3 layout",
    "vote timestamp correction",
    "vote account commission updates",
    "tower sync vote instruction",
    "stake program redelegation",
    "stake minimum delegation",
    "stake merge with rent exemption",
    "stake raise minimum delegation",
    "rent collection for rent-exempt accounts",
    "rent partition scheduling",
    "rent epoch sentinel",
    "durable nonce duplicates",
    "nonce account advance checks",
    "address lookup table extension",
    "address lookup table closing",
    "versioned transactions",
    "ed25519 program instruction offsets",
    "secp256k1 program precompile checks",
    "precompile verification in sanitize",
    "BLS signature precompile",
    "merkle root state account",
    "cross-chain epoch signatures",
    "VELK quorum threshold",
    "BLS aggregate key registry",
    "epoch accounts hash",
    "accounts hash calculation",
    "incremental snapshots",
    "account data size tracking",
    "zero lamport account cleanup",
    "executable account writes",
    "read-only account locking",
    "sysvar write lock demotion",
    "duplicate instruction accounts",
    "CPI account info limits",
    "CPI return data",
    "CPI nesting depth check",
    "invoke context reentrancy guard",
    "program id in CPI account list",
    "signer seeds in CPI",
    "native program account ownership",
    "owner change checks",
    "lamports transfer overflow checks",
    "checked arithmetic in fee math",
    "transaction wide compute cap",
    "per-instruction compute metering",
    "syscall base cost updates",
    "heap cost per page",
    "memory operation costs",
    "log data syscall",
    "return data syscall",
    "program logs truncation",
    "sol_log_compute_units syscall",
    "error codes for built-in programs",
    "custom error propagation",
    "account realloc in CPI",
    "account data realloc limits",
    "program data account resize",
    "ELF section validation",
    "ELF symbol relocation checks",
    "reject callx to r10",
    "static syscall registration",
    "deterministic shred seeds",
    "merkle shreds",
    "shred version checks",
    "turbine fanout adjustments",
    "block cost limits",
    "vote cost tracking",
    "account write cost limits",
    "partitioned epoch rewards",
    "inflation schedule update",
    "validator commission cap",
    "slashing evidence records",
    "duplicate block proofs",
    "leader schedule stake threshold",
    "epoch boundary stake activation",
    "warmup cooldown rate",
    "stake deactivation delay",
    "token program extension checks",
    "associated token account idempotent create",
    "memo program signer checks",
    "config program size limits",
    "feature gate activation by stake",
    "feature account deactivation",
    "sysvar account ownership",
    "instructions sysvar introspection",
    "clock sysvar timestamp bounds",
    "slot hashes sysvar size",
    "recent slot hashes in vote",
    "blockhash queue age",
    "transaction expiry by slot",
    "message header validation",
    "signature count limit",
    "program cache eviction",
    "loaded program tombstones",
    "program cache per-epoch reload",
    "delay visibility of deployments",
    "enable program redeployment cooldown",
    "bank hash includes epoch accounts hash",
    "accounts lt hash",
    "timely vote credits",
    "vote credit reward caps",
    "commission split for vote rewards",
    "fee burn percentage",
    "prioritization fee distribution",
    "simple vote transaction classification",
    "vote only bank",
    "skip rent rewrites",
    "reserved account keys",
    "disable deploy of alloc free programs",
    "disable rehash for rent epoch",
    "reject empty instruction without program",
    "drop redundant turbine path",
    "enable chained merkle shreds",
    "remove accounts delta hash",
    "enable gossip duplicate proof ingestion",
    "check syscall outputs do not overlap",
    "move precompile verification to svm",
    "abort on invalid curve points",
    "alt_bn128 addition input length check",
    "alt_bn128 multiplication input length check",
    "pairing input length check",
    "G2 subgroup checks for BLS keys",
    "compressed point flag validation",
    "merkle proof depth limits",
    "cross-chain bump seed checks",
    "liquidity pool root update fees",
    "bridge epoch finality rules",
    "keeper permission checks",
    "light client header verification",
    "state root commitment cadence",
    "epoch slot index threshold",
    "signature collection window",
    "quorum certificate format",
    "aggregate signature verification cost",
    "BLS public key registration",
    "VELK node rotation",
    "VELK stake weighting",
    "merkle tree leaf hashing domain",
    "proof hash ordering",
    "cross-chain replay protection",
    "finalized epoch notifications",
    "JSON-RPC error data for unhealthy nodes",
    "preflight simulation logs",
    "simulation inner instructions",
    "simulation return data",
    "simulation loaded accounts size",
    "transaction status meta rewards",
    "block time estimation",
    "ledger tool verification",
    "account index secondary keys",
    "program account filters",
    "epoch info commitment handling",
    "minimum context slot checks",
    "slot leader lookups",
    "cluster nodes version reporting",
    "health check slot distance",
    "identity verification on startup",
    "snapshot archive hashing",
    "snapshot download limits",
    "genesis hash checks",
    "bank freeze ordering",
    "fork choice tie breaks",
    "optimistic confirmation tracking",
    "vote latency accounting",
    "tx cost model updates",
    "built-in program cost defaults",
    "curve25519 ristretto group ops",
    "zk token proof program",
    "zk elgamal proof program",
    "confidential transfer checks",
    "account hashing with owner",
    "system program nonce authorize",
    "system program allocate limits",
    "create account with seed checks",
    "transfer with seed owner check",
    "upgrade authority checked",
    "set authority checked",
};
// Pins the table at 207 entries: adding or removing a description fails to compile until this
// count is changed too.
static_assert(std::size(kDescriptions) == 207);

// Hashes exactly the description's bytes, with no terminator or length prefix, so any change of
// case, spacing or wording gives a different id.
std::expected<FeatureId, HashError> id_of(std::string_view description) {
  return orvane_sha256_hasher::hashv(
      {reinterpret_cast<const std::uint8_t*>(description.data()), description.size()});
}

}  // namespace

std::size_t FeatureIdHash::operator()(const FeatureId& id) const noexcept {
  std::size_t h;
  // Takes the id's leading sizeof(std::size_t) bytes as the bucket hash; memcpy avoids an
  // unaligned read, and for ids made by id_of those bytes come from a digest and are already
  // spread.
  std::memcpy(&h, id.data(), sizeof h);
  return h;
}

// Callers get the same cached object each time and must check for the error before reading the
// map.
const std::expected<FeatureNames, HashError>& FEATURE_NAMES() {
  // The lambda runs on the first call only; the language guarantees a single initialization even
  // when threads race here, and the others wait for it.
  static const std::expected<FeatureNames, HashError> names =
      []() -> std::expected<FeatureNames, HashError> {
    FeatureNames m;
    // Room for all 207 entries up front.
    m.reserve(std::size(kDescriptions));
    for (const auto d : kDescriptions) {
      auto id = id_of(d);
      // The first description that fails to hash discards the partly built map, and that error
      // becomes the cached result for every later call.
      if (!id) return std::unexpected(std::move(id.error()));
      // emplace keeps the first entry for an id already present, so a repeated description would
      // leave the map one entry short.
      m.emplace(*id, d);
    }
    return m;
  }();
  return names;
}

std::expected<std::array<std::uint8_t, 32>, HashError> identity_of(std::vector<FeatureId> ids) {
  // Sorting makes the identity independent of the order the ids are passed in, such as the map's
  // iteration order: the same ids give the same 32 bytes.
  std::sort(ids.begin(), ids.end());
  orvane_sha256_hasher::Hasher h;
  // Ids are fed back to back with no separator or count; an id passed twice is hashed twice and
  // changes the result.
  for (const auto& id : ids) h.hash(id);
  // Consumes the hasher to give the final digest or its error.
  return std::move(h).result();
}

const std::expected<std::array<std::uint8_t, 32>, HashError>& ID() {
  static const std::expected<std::array<std::uint8_t, 32>, HashError> id =
      []() -> std::expected<std::array<std::uint8_t, 32>, HashError> {
    const auto& names = FEATURE_NAMES();
    // A failure in FEATURE_NAMES is copied here, so ID fails for good as well.
    if (!names) return std::unexpected(names.error());
    std::vector<FeatureId> ids;
    ids.reserve(names->size());
    // Ids come from the map's keys, so each distinct id counts once whatever the table holds.
    for (const auto& entry : *names) ids.push_back(entry.first);
    return identity_of(std::move(ids));
  }();
  return id;
}

// The table in source order, all 207 entries, viewed without copying and valid for the whole
// program.
std::span<const std::string_view> feature_descriptions() noexcept { return kDescriptions; }

}  // namespace orvane_feature_set
