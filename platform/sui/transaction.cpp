/*
 * Encodes a programmable transaction made only of Move calls into BCS, decodes it back, and hashes
 * and signs those bytes. transaction_from_bcs mirrors to_bcs field for field; the reader's failure
 * state, tested in the loops and at the end, turns truncated input into an error naming the byte
 * position. Signatures cover the Blake2b-256 of three zero intent bytes followed by the
 * transaction bytes, serialized as scheme byte, 64-byte signature and public key.
 */
#include "platform/sui/transaction.hpp"

#include "platform/sui/bcs.hpp"

namespace tolvik::sui {
namespace {

// The digest goes through w.bytes, which read_ref reads back as a length that must be 32 followed
// by 32 bytes.
void write_ref(bcs::Writer& w, const ObjectRef& r) {
  w.fixed(r.id.bytes);
  w.u64(r.version);
  w.bytes(r.digest);
}

ObjectRef read_ref(bcs::Reader& r) {
  ObjectRef ref;
  ref.id.bytes = r.fixed<32>();
  ref.version = r.u64();
  if (r.uleb128() != 32) r.fail();
  ref.digest = r.fixed<32>();
  return ref;
}

void write_arg(bcs::Writer& w, const CallArg& arg) {
  if (const auto* p = std::get_if<Pure>(&arg)) {
    w.u8(0);
    w.bytes(p->bytes);
    return;
  }
  w.u8(1);
  const auto& o = std::get<ObjectArg>(arg);
  // The variant's index is the tag, so ObjectArg's alternatives must stay in the order read_arg
  // expects: ImmOrOwnedObject 0, SharedObject 1, Receiving 2.
  w.u8(static_cast<std::uint8_t>(o.index()));
  if (const auto* own = std::get_if<ImmOrOwnedObject>(&o)) {
    write_ref(w, own->ref);
  } else if (const auto* sh = std::get_if<SharedObject>(&o)) {
    w.fixed(sh->id.bytes);
    w.u64(sh->initial_shared_version);
    w.boolean(sh->is_mutable);
  } else {
    write_ref(w, std::get<Receiving>(o).ref);
  }
}

std::optional<CallArg> read_arg(bcs::Reader& r) {
  // Tags are written with u8 but read as ULEB128; for values under 128 the two encodings are the
  // same single byte.
  switch (r.uleb128()) {
    case 0:
      return CallArg{Pure{r.bytes()}};
    case 1:
      break;
    default:
      return std::nullopt;
  }
  switch (r.uleb128()) {
    case 0:
      return CallArg{ObjectArg{ImmOrOwnedObject{read_ref(r)}}};
    case 1: {
      SharedObject s;
      s.id.bytes = r.fixed<32>();
      s.initial_shared_version = r.u64();
      s.is_mutable = r.boolean();
      return CallArg{ObjectArg{s}};
    }
    case 2:
      return CallArg{ObjectArg{Receiving{read_ref(r)}}};
    default:
      return std::nullopt;
  }
}

void write_argument(bcs::Writer& w, const Argument& a) {
  w.u8(static_cast<std::uint8_t>(a.kind));
  // GasCoin carries no index, NestedResult an index and a sub-index, every other kind just the
  // index.
  if (a.kind != Argument::Kind::GasCoin) w.u16(a.index);
  if (a.kind == Argument::Kind::NestedResult) w.u16(a.sub_index);
}

std::optional<Argument> read_argument(bcs::Reader& r) {
  Argument a;
  const auto tag = r.uleb128();
  // Tags above 3 are refused before the cast, so kind always holds 0 to 3.
  if (tag > 3) return std::nullopt;
  a.kind = static_cast<Argument::Kind>(tag);
  if (a.kind != Argument::Kind::GasCoin) a.index = r.u16();
  if (a.kind == Argument::Kind::NestedResult) a.sub_index = r.u16();
  return a;
}

std::unexpected<std::string> bad(const bcs::Reader& r, std::string_view what) {
  return std::unexpected(std::string(what) + " at byte " + std::to_string(r.position()));
}

}  // namespace

Bytes to_bcs(const TransactionData& tx) {
  bcs::Writer w;
  w.u8(0);  // TransactionData::V1
  w.u8(0);  // TransactionKind::ProgrammableTransaction
  w.uleb128(tx.inputs.size());
  for (const auto& in : tx.inputs) write_arg(w, in);
  w.uleb128(tx.commands.size());
  for (const auto& c : tx.commands) {
    w.u8(0);  // Command::MoveCall
    w.fixed(c.package.bytes);
    w.str(c.module);
    w.str(c.function);
    w.uleb128(c.type_arguments.size());
    for (const auto& t : c.type_arguments) write_bcs(w, t);
    w.uleb128(c.arguments.size());
    for (const auto& a : c.arguments) write_argument(w, a);
  }
  w.fixed(tx.sender.bytes);
  w.uleb128(tx.gas.payment.size());
  for (const auto& p : tx.gas.payment) write_ref(w, p);
  w.fixed(tx.gas.owner.bytes);
  w.u64(tx.gas.price);
  w.u64(tx.gas.budget);
  // BCS option: 0 for none, or 1 followed by the epoch as u64.
  if (tx.expiration_epoch) {
    w.u8(1);
    w.u64(*tx.expiration_epoch);
  } else {
    w.u8(0);
  }
  return std::move(w).take();
}

std::expected<TransactionData, std::string> transaction_from_bcs(
    std::span<const std::uint8_t> bytes) {
  bcs::Reader r(bytes);
  TransactionData tx;
  // ok() is tested beside each tag so a failed read is reported here even if it yielded 0.
  if (r.uleb128() != 0 || !r.ok()) return bad(r, "not TransactionData V1");
  if (r.uleb128() != 0 || !r.ok()) return bad(r, "not a programmable transaction");
  // The loops also stop once the reader fails, so a huge count on truncated input ends at the
  // first failed read, which the final ok() test reports.
  const auto n_inputs = r.count();
  for (std::uint32_t i = 0; i < n_inputs && r.ok(); ++i) {
    auto a = read_arg(r);
    if (!a) return bad(r, "unknown call argument");
    tx.inputs.push_back(std::move(*a));
  }
  const auto n_commands = r.count();
  for (std::uint32_t i = 0; i < n_commands && r.ok(); ++i) {
    if (r.uleb128() != 0) return bad(r, "command other than MoveCall");
    MoveCall c;
    c.package.bytes = r.fixed<32>();
    c.module = r.str();
    c.function = r.str();
    const auto n_types = r.count();
    for (std::uint32_t j = 0; j < n_types && r.ok(); ++j)
      c.type_arguments.push_back(read_type_tag(r));
    const auto n_args = r.count();
    for (std::uint32_t j = 0; j < n_args && r.ok(); ++j) {
      auto a = read_argument(r);
      if (!a) return bad(r, "unknown argument kind");
      c.arguments.push_back(*a);
    }
    tx.commands.push_back(std::move(c));
  }
  tx.sender.bytes = r.fixed<32>();
  const auto n_pay = r.count();
  for (std::uint32_t i = 0; i < n_pay && r.ok(); ++i) tx.gas.payment.push_back(read_ref(r));
  tx.gas.owner.bytes = r.fixed<32>();
  tx.gas.price = r.u64();
  tx.gas.budget = r.u64();
  switch (r.uleb128()) {
    case 0:
      break;
    case 1:
      tx.expiration_epoch = r.u64();
      break;
    default:
      return bad(r, "unknown expiration");
  }
  if (!r.ok()) return bad(r, "malformed or truncated transaction");
  // Trailing bytes are refused, so only an exact encoding decodes.
  if (!r.at_end()) return bad(r, "trailing bytes");
  return tx;
}

Digest32 transaction_digest(std::span<const std::uint8_t> tx_bytes) noexcept {
  // Hashes the type-name prefix then the bytes; signing uses intent_digest, not this digest.
  static constexpr std::string_view kPrefix = "TransactionData::";
  return blake2b256(
      std::span(reinterpret_cast<const std::uint8_t*>(kPrefix.data()), kPrefix.size()), tx_bytes);
}

Digest32 intent_digest(std::span<const std::uint8_t> tx_bytes) noexcept {
  static constexpr std::array<std::uint8_t, 3> kIntent{0, 0, 0};
  return blake2b256(kIntent, tx_bytes);
}

Bytes serialized_signature(const KeyPair& key, std::span<const std::uint8_t> tx_bytes) {
  // The key signs the 32-byte intent digest; for secp schemes sign hashes that digest again with
  // SHA-256.
  const auto sig = key.sign(intent_digest(tx_bytes));
  Bytes out;
  // 97 bytes for Ed25519 (1 + 64 + 32), 98 for the secp schemes.
  out.reserve(1 + sig.size() + key.public_key().size());
  out.push_back(static_cast<std::uint8_t>(key.scheme()));
  out.insert(out.end(), sig.begin(), sig.end());
  out.insert(out.end(), key.public_key().begin(), key.public_key().end());
  return out;
}

std::expected<SignedBy, std::string> verify_serialized_signature(
    std::span<const std::uint8_t> serialized, std::span<const std::uint8_t> tx_bytes) {
  if (serialized.empty() || serialized[0] > 2) return std::unexpected("unknown signature scheme");
  const auto scheme = static_cast<SignatureScheme>(serialized[0]);
  // Example: flag 1 needs exactly 98 bytes, with the key taken from byte 65 on.
  if (serialized.size() != 1 + 64 + public_key_length(scheme)) {
    return std::unexpected("signature has the wrong length for its scheme");
  }
  const auto sig = serialized.subspan<1, 64>();
  const auto pk = serialized.subspan(65);
  if (!verify(scheme, pk, intent_digest(tx_bytes), sig)) {
    return std::unexpected("signature does not verify");
  }
  // The address comes from the key carried in the signature; nothing here compares it with the
  // transaction's sender.
  return SignedBy{scheme, address_of(scheme, pk)};
}

}  // namespace tolvik::sui
