// The contract ABI file is outside input: the reader must never crash on it,
// and every parameter type it accepts must print a canonical text that reads
// back to the same type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "platform/evm/abi.hpp"

namespace {

using namespace tolvik::evm::abi;

void check(const std::vector<Param>& params) {
  for (const Param& p : params) {
    if (p.type.base == ParamType::Base::Tuple) {
      check(p.components);
      continue;
    }
    const auto again = parse_type(canonical_type(p));
    if (!again || *again != p.type) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_type(text);
  const auto abi = read_abi(text);
  if (!abi) return 0;
  for (const Item& item : abi->items) {
    std::visit(
        [](const auto& entry) {
          if constexpr (requires { entry.inputs; }) check(entry.inputs);
          if constexpr (requires { entry.outputs; }) check(entry.outputs);
        },
        item);
  }
  return 0;
}
