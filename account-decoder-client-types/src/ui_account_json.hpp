// Reading accounts from the JSON that the chain's nodes send. Records take the
// object form (camelCase keys, unknown keys skipped) or the array form; account
// data is a union without tag, tried as LegacyBinary (a string), then Json (a
// ParsedAccount), then Binary (a two-element array of a string and an encoding's
// wire name), and fails with "data did not match any variant of untagged enum
// UiAccountData" when none reads.
// Returns the reader's error on malformed input; never throws; nothing partly
// read survives.
#pragma once

#include <array>
#include <string_view>

#include "account-decoder-client-types/src/ui_account.hpp"
#include "platform/json/read.hpp"
#include "platform/json/variant.hpp"

namespace orvane_account_decoder_client_types {

inline constexpr std::array<tolvik::json::VariantName, 5> kUiAccountEncodingNames{
    {{"binary"}, {"base58"}, {"base64"}, {"jsonParsed"}, {"base64+zstd"}}};

// A wire name as a string, or as the only key of an object whose value is null.
template <class In>
[[nodiscard]] tolvik::json::Result json_read(In in, UiAccountEncoding& out) {
  auto i = tolvik::json::read_unit_variant(in, kUiAccountEncodingNames);
  if (!i) return std::unexpected(std::move(i.error()));
  out = static_cast<UiAccountEncoding>(*i);
  return {};
}

constexpr auto json_table(const ParsedAccount*) {
  using tolvik::json::field;
  return tolvik::json::record<ParsedAccount>(
      "ParsedAccount", field("program", &ParsedAccount::program),
      field("parsed", &ParsedAccount::parsed), field("space", &ParsedAccount::space));
}

// The Binary form: a pair read as a tuple variant (array form only).
constexpr auto json_table(const UiAccountData::Binary*) {
  using tolvik::json::field;
  return tolvik::json::record<UiAccountData::Binary>(
             "", field("data", &UiAccountData::Binary::data),
             field("encoding", &UiAccountData::Binary::encoding))
      .expecting("tuple variant UiAccountData::Binary")
      .accepting(tolvik::json::Forms::Array);
}

template <class In>
[[nodiscard]] tolvik::json::Result json_read(In in, UiAccountData& out) {
  using D = UiAccountData;
  using tolvik::json::alternative;
  return tolvik::json::read_untagged(
      in, "data did not match any variant of untagged enum UiAccountData",
      alternative<std::string>([&](std::string v) { out.value = D::LegacyBinary{std::move(v)}; }),
      alternative<ParsedAccount>([&](ParsedAccount v) { out.value = D::Json{std::move(v)}; }),
      alternative<D::Binary>([&](D::Binary v) { out.value = std::move(v); }));
}

constexpr auto json_table(const UiAccount*) {
  using tolvik::json::field;
  return tolvik::json::record<UiAccount>(
      "UiAccount", field("lamports", &UiAccount::lamports), field("data", &UiAccount::data),
      field("owner", &UiAccount::owner), field("executable", &UiAccount::executable),
      field("rentEpoch", &UiAccount::rent_epoch), field("space", &UiAccount::space));
}

}  // namespace orvane_account_decoder_client_types
