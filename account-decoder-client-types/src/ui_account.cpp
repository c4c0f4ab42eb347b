/*
 * Maps each account encoding to its JSON wire name and produces debug text for encodings, parsed
 * accounts, account data and whole accounts. The debug text is assembled with the shared debug
 * record and tuple builders, with field names in the same order as the struct members.
 */
#include "account-decoder-client-types/src/ui_account.hpp"

#include "platform/core/debug.hpp"
#include "platform/json/value_debug.hpp"

namespace orvane_account_decoder_client_types {

namespace dbg = tolvik::debug;

// The names must match kUiAccountEncodingNames entry for entry, because reading casts that table's
// index straight to the enum. For example, Base64Zstd is written as, and read from, base64+zstd.
std::string_view wire_name(UiAccountEncoding encoding) noexcept {
  switch (encoding) {
    case UiAccountEncoding::Binary:
      return "binary";
    case UiAccountEncoding::Base58:
      return "base58";
    case UiAccountEncoding::Base64:
      return "base64";
    case UiAccountEncoding::JsonParsed:
      return "jsonParsed";
    case UiAccountEncoding::Base64Zstd:
      return "base64+zstd";
  }
  // Only reached for a value outside the five enumerators, such as one cast from 5; it then yields
  // the empty name.
  return "";
}

std::string debug_text(UiAccountEncoding encoding) {
  switch (encoding) {
    case UiAccountEncoding::Binary:
      return "Binary";
    case UiAccountEncoding::Base58:
      return "Base58";
    case UiAccountEncoding::Base64:
      return "Base64";
    case UiAccountEncoding::JsonParsed:
      return "JsonParsed";
    case UiAccountEncoding::Base64Zstd:
      return "Base64Zstd";
  }
  return "";
}

// The parsed JSON is handed over as raw text made by the JSON debug printer, so it is not passed
// through the builder's own field formatting.
std::string debug_text(const ParsedAccount& account) {
  return dbg::Record("ParsedAccount")
      .field("program", account.program)
      .raw("parsed", tolvik::json::debug_value(account.parsed))
      .field("space", account.space)
      .finish();
}

std::string debug_text(const UiAccountData& data) {
  struct Visit {
    std::string operator()(const UiAccountData::LegacyBinary& v) const {
      return dbg::Tuple("LegacyBinary").field(v.data).finish();
    }
    std::string operator()(const UiAccountData::Json& v) const {
      return dbg::Tuple("Json").field(v.account).finish();
    }
    std::string operator()(const UiAccountData::Binary& v) const {
      return dbg::Tuple("Binary").field(v.data).field(v.encoding).finish();
    }
  };
  // std::visit calls the overload for whichever alternative the variant holds. Binary prints its
  // data and then its encoding, as in Binary("...", Base64).
  return std::visit(Visit{}, data.value);
}

std::string debug_text(const UiAccount& account) {
  return dbg::Record("UiAccount")
      .field("lamports", account.lamports)
      .field("data", account.data)
      .field("owner", account.owner)
      .field("executable", account.executable)
      .field("rent_epoch", account.rent_epoch)
      .field("space", account.space)
      .finish();
}

}  // namespace orvane_account_decoder_client_types
