// Sui object ids and addresses: 32 bytes, shown as "0x" + 64 lower-case hex digits.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tolvik::sui {

enum class ObjectIdError : std::uint8_t {
  Empty,      // no text
  BadLength,  // without "0x" not 64 digits; with "0x" more than 64 digits
  NotHex,     // a character other than a hex digit after the optional "0x"
};
[[nodiscard]] std::string_view message(ObjectIdError e) noexcept;

struct ObjectId {
  std::array<std::uint8_t, 32> bytes{};

  // Accepts exactly 64 hex digits (either case) with or without a leading
  // lower-case "0x", or "0x" followed by 1..63 hex digits, read as a number
  // and padded with zeros on the left. Everything else ("0X", blanks, "0x"
  // alone, 63 digits without "0x") is an error. Never throws.
  [[nodiscard]] static std::expected<ObjectId, ObjectIdError> parse(std::string_view text) noexcept;

  // "0x" + 64 lower-case hex digits.
  [[nodiscard]] std::string to_string() const;
  // The literal form a node writes in type names: "0x" + hex without leading zeros ("0x2").
  [[nodiscard]] std::string to_short_string() const;

  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// An account address has the object id's form.
using SuiAddress = ObjectId;

inline std::string debug_text(const ObjectId& id) { return id.to_string(); }

}  // namespace tolvik::sui
