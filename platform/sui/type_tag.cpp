/*
 * Turns Move type syntax into TypeTag values and back, and writes and reads their BCS form. A
 * recursive-descent Parser moves one cursor over the text, skipping blanks before each word or
 * punctuation mark, and passes a depth down into vector and struct parameters. read_at applies the
 * same depth bound when reading BCS. to_string and write_bcs recurse over params the same way and
 * fetch a Vector's element with params.at(0), so a Vector tag needs at least one param.
 */
#include "platform/sui/type_tag.hpp"

#include <array>
#include <utility>

namespace tolvik::sui {
namespace {

// Shared bound for text and BCS: depth 0 is the outermost type and depth 17 is refused, so a
// primitive can be wrapped in vector<...> 16 times but not 17.
constexpr int kMaxDepth = 16;

// Both parsing and to_string search this table, so a kind missing from it would be parsed as
// unknown and printed as a struct.
constexpr std::array<std::pair<std::string_view, TypeTag::Kind>, 9> kPrimitives{{
    {"bool", TypeTag::Kind::Bool},
    {"u8", TypeTag::Kind::U8},
    {"u16", TypeTag::Kind::U16},
    {"u32", TypeTag::Kind::U32},
    {"u64", TypeTag::Kind::U64},
    {"u128", TypeTag::Kind::U128},
    {"u256", TypeTag::Kind::U256},
    {"address", TypeTag::Kind::Address},
    {"signer", TypeTag::Kind::Signer},
}};

// ASCII only: words are runs of letters, digits and '_'; letter() alone decides the first
// character of an identifier.
bool word_char(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class Parser {
 public:
  // Keeps a view of the text, not a copy, so the text must outlive the Parser.
  explicit Parser(std::string_view text) : s_(text) {}

  // After one type only blanks may remain; for "u8 x" the type ends at offset 2, blanks move the
  // cursor to 3, and the error reports offset 3.
  std::expected<TypeTag, std::string> whole() {
    auto t = type(0);
    if (!t) return t;
    skip_blanks();
    if (pos_ != s_.size()) return fail("unexpected text after the type");
    return t;
  }

 private:
  // The offset is wherever the cursor stopped, which is after any blanks and words already
  // consumed.
  std::unexpected<std::string> fail(std::string_view what) const {
    return std::unexpected(std::string(what) + " at offset " + std::to_string(pos_));
  }

  void skip_blanks() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
      ++pos_;
    }
  }

  // The next run of word characters, after blanks.
  std::string_view word() {
    skip_blanks();
    const auto start = pos_;
    while (pos_ < s_.size() && word_char(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  // On a mismatch the cursor stays after the skipped blanks; substr clamps at the end, so near the
  // end it just compares a shorter text and fails.
  bool punct(std::string_view p) {
    skip_blanks();
    if (s_.substr(pos_, p.size()) != p) return false;
    pos_ += p.size();
    return true;
  }

  std::expected<std::string, std::string> identifier() {
    const auto w = word();
    // "_" alone is refused, "_x" and "a1" pass, "1a" fails; the word has already been consumed, so
    // the error offset points after it.
    const bool ok = !w.empty() && (letter(w[0]) || (w[0] == '_' && w.size() > 1));
    if (!ok) return fail("expected an identifier");
    return std::string(w);
  }

  std::expected<TypeTag, std::string> type(int depth) {
    // Checked before reading anything, so the error offset is where the too-deep type would start.
    if (depth > kMaxDepth) return fail("type nested too deeply");
    const auto start = pos_;
    // For "0x2::coin::Coin" this reads only "0x2", since ':' is not a word character.
    const auto w = word();
    for (const auto& [text, kind] : kPrimitives) {
      if (w == text) return TypeTag{kind, {}, {}, {}, {}};
    }
    if (w == "vector") {
      if (!punct("<")) return fail("expected '<'");
      auto inner = type(depth + 1);
      if (!inner) return inner;
      if (!punct(">")) return fail("expected '>'");
      TypeTag t{TypeTag::Kind::Vector, {}, {}, {}, {}};
      t.params.push_back(std::move(*inner));
      return t;
    }
    // Rewinding to the start of the token makes the error point at it: for "  ?" the offset is 2,
    // not past the blanks and word.
    if (!w.starts_with("0x")) {
      pos_ = start;
      skip_blanks();
      return fail("expected a type");
    }
    TypeTag t{TypeTag::Kind::Struct, {}, {}, {}, {}};
    // On failure the offset reported is just after the address word.
    const auto addr = ObjectId::parse(w);
    if (!addr) return fail("invalid address");
    t.address = *addr;
    if (!punct("::")) return fail("expected '::'");
    auto module = identifier();
    if (!module) return std::unexpected(module.error());
    if (!punct("::")) return fail("expected '::'");
    auto name = identifier();
    if (!name) return std::unexpected(name.error());
    t.module = std::move(*module);
    t.name = std::move(*name);
    // The do loop parses a type before looking for ',', so an empty list "Coin<>" fails with
    // "expected a type" at the '>'.
    if (punct("<")) {
      do {
        auto p = type(depth + 1);
        if (!p) return p;
        t.params.push_back(std::move(*p));
      } while (punct(","));
      if (!punct(">")) return fail("expected '>'");
    }
    return t;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// Errors are recorded on the reader with r.fail() rather than returned; the caller must check
// r.ok() before trusting the tag.
TypeTag read_at(bcs::Reader& r, int depth) {
  TypeTag t;
  const auto tag = r.uleb128();
  // Variant indexes above 10 (U256) are unknown; the depth check follows reading the tag, so one
  // more byte is consumed before a too-deep tag is refused.
  if (tag > 10 || depth > kMaxDepth) {
    r.fail();
    return t;
  }
  t.kind = static_cast<TypeTag::Kind>(tag);
  if (t.kind == TypeTag::Kind::Vector) {
    t.params.push_back(read_at(r, depth + 1));
  } else if (t.kind == TypeTag::Kind::Struct) {
    t.address.bytes = r.fixed<32>();
    t.module = r.str();
    t.name = r.str();
    const auto n = r.count();
    // Stops early once the reader has failed, so a bad count or element does not keep recursing.
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) t.params.push_back(read_at(r, depth + 1));
  }
  return t;
}

}  // namespace

std::expected<TypeTag, std::string> parse_type_tag(std::string_view text) {
  return Parser(text).whole();
}

// Primitives come from the same table as the parser, so parse_type_tag and to_string round-trip
// those names.
std::string to_string(const TypeTag& t) {
  for (const auto& [text, kind] : kPrimitives) {
    if (t.kind == kind) return std::string(text);
  }
  // params.at(0) throws std::out_of_range for a Vector with no element.
  if (t.kind == TypeTag::Kind::Vector) return "vector<" + to_string(t.params.at(0)) + ">";
  std::string out = t.address.to_string() + "::" + t.module + "::" + t.name;
  if (!t.params.empty()) {
    out += '<';
    for (std::size_t i = 0; i < t.params.size(); ++i) {
      if (i) out += ", ";
      out += to_string(t.params[i]);
    }
    out += '>';
  }
  return out;
}

// The kind's enum value is the BCS variant index, written as ULEB128, which read_at reads back.
void write_bcs(bcs::Writer& w, const TypeTag& t) {
  w.uleb128(static_cast<std::uint8_t>(t.kind));
  if (t.kind == TypeTag::Kind::Vector) {
    write_bcs(w, t.params.at(0));
  } else if (t.kind == TypeTag::Kind::Struct) {
    w.fixed(t.address.bytes);
    w.str(t.module);
    w.str(t.name);
    w.uleb128(t.params.size());
    for (const auto& p : t.params) write_bcs(w, p);
  }
}

// Reading starts at depth 0, matching the parser's outermost level.
TypeTag read_type_tag(bcs::Reader& r) { return read_at(r, 0); }

}  // namespace tolvik::sui
