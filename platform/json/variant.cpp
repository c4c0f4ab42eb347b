/*
 * Out-of-line helpers for the variant readers: shape names for type mismatches, lookup of a wire
 * name, and the texts for an unknown name and for an untagged mismatch.
 */
#include "platform/json/variant.hpp"

#include <vector>

#include <fmt/format.h>

namespace tolvik::json {
namespace detail {

std::string shape_text(Shape shape) {
  switch (shape) {
    case Shape::Unit:
      return "unit variant";
    case Shape::Newtype:
      return "newtype variant";
    case Shape::Tuple:
      return "tuple variant";
    case Shape::Struct:
      break;
  }
  return "struct variant";
}

// Linear search; gives names.size() when nothing matches, and the first matching entry when a name
// repeats.
std::size_t find_name(std::span<const VariantName> names, std::string_view name) {
  std::size_t i = 0;
  while (i < names.size() && names[i].name != name) ++i;
  return i;
}

// The expected list keeps the table's order.
std::string unknown(std::span<const VariantName> names, std::string_view name) {
  std::vector<std::string_view> plain;
  plain.reserve(names.size());
  for (const auto& v : names) plain.push_back(v.name);
  return Error::unknown_variant(name, plain);
}

}  // namespace detail

std::string untagged_no_match(std::string_view name) {
  return fmt::format("data did not match any variant of untagged enum {}", name);
}

}  // namespace tolvik::json
