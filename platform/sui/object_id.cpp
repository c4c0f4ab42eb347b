/*
 * Parses and prints Sui object ids: parse takes the full 64-digit form or a 0x-prefixed short form
 * it pads with zeros on the left, and the printers give the full and the shortest 0x form.
 */
#include "platform/sui/object_id.hpp"

#include "platform/sui/encoding.hpp"

namespace tolvik::sui {

std::string_view message(ObjectIdError e) noexcept {
  switch (e) {
    case ObjectIdError::Empty:
      return "object id is empty";
    case ObjectIdError::BadLength:
      return "object id must be 64 hex digits, or 0x followed by 1 to 64 hex digits";
    case ObjectIdError::NotHex:
      return "object id holds a character that is not a hex digit";
  }
  return "invalid object id";
}

std::expected<ObjectId, ObjectIdError> ObjectId::parse(std::string_view text) noexcept {
  if (text.empty()) return std::unexpected(ObjectIdError::Empty);
  std::string_view digits = text;
  const bool prefixed = text.starts_with("0x");
  if (prefixed) digits.remove_prefix(2);
  // The zero-digit literal "0x" is refused: it names nothing an operator means to configure.
  if (digits.empty() || digits.size() > 64 || (!prefixed && digits.size() != 64)) {
    return std::unexpected(ObjectIdError::BadLength);
  }
  // Example: "0x2" leaves the digit "2", padded to 63 zeros then 2; a bare "2" was refused above,
  // since only prefixed text may be short.
  std::string padded(64 - digits.size(), '0');
  padded += digits;
  // padded is always 64 characters, so any from_hex failure is reported as NotHex.
  const auto bytes = from_hex(padded);
  if (!bytes) return std::unexpected(ObjectIdError::NotHex);
  ObjectId id;
  std::copy(bytes->begin(), bytes->end(), id.bytes.begin());
  return id;
}

std::string ObjectId::to_string() const { return "0x" + to_hex(bytes); }

std::string ObjectId::to_short_string() const {
  const auto hex = to_hex(bytes);
  // An all-zero id prints as 0x0 rather than a bare 0x.
  const auto first = hex.find_first_not_of('0');
  return "0x" + (first == std::string::npos ? std::string("0") : hex.substr(first));
}

}  // namespace tolvik::sui
