// TransactionData BCS, digests and signatures against the vector cases, with
// the transaction assembled by hand from each case's expected inputs.
#include "platform/sui/transaction.hpp"

#include <gtest/gtest.h>

#include "tests/platform/sui/vectors.hpp"

namespace tolvik::sui {
namespace {

using testing::hex;
using testing::str;

// Each helper reads one JSON field of a vector case and unwraps the parse result with value()
// instead of checking it, so a malformed vector stops the case inside the helper.
ObjectId id(const boost::json::value& v) { return ObjectId::parse(v.as_string()).value(); }
// Fields must be quoted decimal text, since str calls as_string.
std::uint64_t u64(const boost::json::value& v) { return std::stoull(str(v)); }
Digest32 digest(const boost::json::value& v) { return digest_from_base58(v.as_string()).value(); }

// Builds the transaction each case expects, from the case's expected inputs and gas data and its
// derived package, type argument and sender; the first test encodes it and the second compares it
// with the decoded bytes.
TransactionData assemble(const boost::json::value& c) {
  const auto& exp = c.at("expected");
  const auto& derived = c.at("derived");
  TransactionData tx;
  for (const auto& in : exp.at("inputs").as_array()) {
    // Any input not tagged Pure is an object argument, and any object argument not tagged
    // SharedObject is read as an owned reference of id, version and digest.
    if (in.at("CallArg") == "Pure") {
      tx.inputs.emplace_back(Pure{hex(in.at("bytes_hex"))});
    } else if (in.at("ObjectArg") == "SharedObject") {
      tx.inputs.emplace_back(ObjectArg{SharedObject{
          id(in.at("objectId")), u64(in.at("initialSharedVersion")), in.at("mutable").as_bool()}});
    } else {
      tx.inputs.emplace_back(ObjectArg{ImmOrOwnedObject{
          {id(in.at("objectId")), u64(in.at("version")), digest(in.at("digest"))}}});
    }
  }
  // Module and function are fixed, so every case must call
  // liquidity_pool::update_merkle_root_state.
  MoveCall call{id(derived.at("package_id")),
                "liquidity_pool",
                "update_merkle_root_state",
                {parse_type_tag(derived.at("type_argument").as_string()).value()},
                {}};
  // Input argument i names tx.inputs[i], passing every input once in vector order.
  for (std::uint16_t i = 0; i < tx.inputs.size(); ++i) {
    call.arguments.push_back({Argument::Kind::Input, i, 0});
  }
  tx.commands.push_back(std::move(call));
  tx.sender = id(derived.at("sender"));
  const auto& gas = exp.at("gas_data");
  for (const auto& p : gas.at("payment").as_array()) {
    tx.gas.payment.push_back({id(p.at("objectId")), u64(p.at("version")), digest(p.at("digest"))});
  }
  tx.gas.owner = id(gas.at("owner"));
  tx.gas.price = u64(gas.at("price"));
  tx.gas.budget = u64(gas.at("budget"));
  return tx;
}

// Each case walks the signing path: BCS bytes, both digests, the raw signature over the intent
// digest, the serialized signature, and verification back to the sender.
TEST(SuiTransaction, EncodesDigestsAndSignsEveryCaseByteForByte) {
  const auto v = testing::load_vectors("tx.json");
  for (const auto& c : v.at("cases").as_array()) {
    SCOPED_TRACE(str(c.at("name")));
    const auto& exp = c.at("expected");
    const auto tx = assemble(c);
    const auto bytes = to_bcs(tx);
    EXPECT_EQ(to_hex(bytes), exp.at("tx_bcs_hex").as_string());
    EXPECT_EQ(to_base64(bytes), exp.at("tx_bcs_base64").as_string());
    EXPECT_EQ(to_hex(intent_digest(bytes)), exp.at("intent_digest_hex").as_string());
    EXPECT_EQ(to_base58(transaction_digest(bytes)), exp.at("tx_digest_base58").as_string());

    const auto key =
        KeyPair::from_sui_private_key(str(c.at("config").at("sui_keeper_keypair"))).value();
    // Matching a stored signature byte for byte requires signing to be deterministic.
    EXPECT_EQ(to_hex(key.sign(intent_digest(bytes))), exp.at("raw_signature_hex").as_string());
    const auto sig = serialized_signature(key, bytes);
    EXPECT_EQ(to_base64(sig), exp.at("serialized_signature_base64").as_string());

    const auto signer = verify_serialized_signature(sig, bytes);
    // ASSERT ends the case on failure because the next line dereferences signer.
    ASSERT_TRUE(signer) << signer.error();
    EXPECT_EQ(signer->signer, tx.sender);
  }
}

TEST(SuiTransaction, DecodesWhatItEncodesAndRefusesDamagedBytes) {
  const auto v = testing::load_vectors("tx.json");
  for (const auto& c : v.at("cases").as_array()) {
    SCOPED_TRACE(str(c.at("name")));
    const auto bytes = hex(c.at("expected").at("tx_bcs_hex"));
    const auto tx = transaction_from_bcs(bytes);
    ASSERT_TRUE(tx) << tx.error();
    EXPECT_EQ(*tx, assemble(c));

    auto longer = bytes;
    longer.push_back(0);
    // The offset equals the original length: for 200 bytes the message reads trailing bytes at
    // byte 200.
    EXPECT_EQ(transaction_from_bcs(longer).error(),
              "trailing bytes at byte " + std::to_string(bytes.size()));
    // Cuts at 0, 37, 74 and so on sample the proper prefixes; each must be refused.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 37) {
      EXPECT_FALSE(transaction_from_bcs(std::span(bytes).first(cut))) << cut;
    }
  }
  auto not_v1 = hex(v.at("cases").at(0).at("expected").at("tx_bcs_hex"));
  // The first byte is the version tag, so the error names byte 1, the offset after it.
  not_v1[0] = 1;
  EXPECT_EQ(transaction_from_bcs(not_v1).error(), "not TransactionData V1 at byte 1");
}

TEST(SuiTransaction, SignatureOfAnotherTransactionOrSchemeIsRefused) {
  const auto v = testing::load_vectors("tx.json");
  const auto& c = v.at("cases").at(1);
  const auto bytes = hex(c.at("expected").at("tx_bcs_hex"));
  auto sig = from_base64(c.at("expected").at("serialized_signature_base64").as_string()).value();
  auto other = bytes;
  // Flipping one bit of the last byte changes the signed message while the signature stays well
  // formed.
  other.back() ^= 1;
  EXPECT_EQ(verify_serialized_signature(sig, other).error(), "signature does not verify");
  sig[0] = 0;  // claims Ed25519 with a 33-byte key
  EXPECT_EQ(verify_serialized_signature(sig, bytes).error(),
            "signature has the wrong length for its scheme");
  sig[0] = 5;
  EXPECT_EQ(verify_serialized_signature(sig, bytes).error(), "unknown signature scheme");
}

}  // namespace
}  // namespace tolvik::sui
