// Source-chain accounts in the JSON form that the chain's nodes send
// (encoded or parsed account data). Read and printed only; never written.
#pragma once

#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvane_account_decoder_client_types {

// How account data is encoded; JSON wire names "binary", "base58", "base64",
// "jsonParsed", "base64+zstd".
enum class UiAccountEncoding : std::uint8_t { Binary, Base58, Base64, JsonParsed, Base64Zstd };

[[nodiscard]] std::string_view wire_name(UiAccountEncoding encoding) noexcept;
// The variant name: Base64Zstd.
[[nodiscard]] std::string debug_text(UiAccountEncoding encoding);

// Account data that a program's parser understood; `parsed` is kept as received.
struct ParsedAccount {
  std::string program;
  boost::json::value parsed;
  std::uint64_t space = 0;

  friend bool operator==(const ParsedAccount&, const ParsedAccount&) = default;
};

[[nodiscard]] std::string debug_text(const ParsedAccount& account);

// Account data in one of three forms, told apart only by their JSON shape.
struct UiAccountData {
  struct LegacyBinary {
    std::string data;
    friend bool operator==(const LegacyBinary&, const LegacyBinary&) = default;
  };
  struct Json {
    ParsedAccount account;
    friend bool operator==(const Json&, const Json&) = default;
  };
  struct Binary {
    std::string data;
    UiAccountEncoding encoding = UiAccountEncoding::Base64;
    friend bool operator==(const Binary&, const Binary&) = default;
  };

  std::variant<LegacyBinary, Json, Binary> value;

  friend bool operator==(const UiAccountData&, const UiAccountData&) = default;
};

// LegacyBinary("..."), Json(ParsedAccount { ... }), Binary("...", Base64)
[[nodiscard]] std::string debug_text(const UiAccountData& data);

struct UiAccount {
  std::uint64_t lamports = 0;
  UiAccountData data;
  std::string owner;
  bool executable = false;
  std::uint64_t rent_epoch = 0;
  std::optional<std::uint64_t> space;

  friend bool operator==(const UiAccount&, const UiAccount&) = default;
};

[[nodiscard]] std::string debug_text(const UiAccount& account);

}  // namespace orvane_account_decoder_client_types
