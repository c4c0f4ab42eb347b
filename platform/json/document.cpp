#include "platform/json/document.hpp"

#include <fmt/format.h>

#include <malloc.h>

#include <algorithm>
#include <boost/json/memory_resource.hpp>
#include <boost/json/parser.hpp>
#include <boost/json/storage_ptr.hpp>

namespace tolvik::json {
namespace {

struct LimitReached {};

// The budget a parse counts against; null once the parse is over.
using BudgetSlot = std::shared_ptr<Budget*>;

// Hands out memory like new and delete, counting every block against the
// budget in its slot while there is one; past the budget it throws LimitReached
// instead. A value parsed on it keeps it for as long as the value lives.
class CountingResource final : public boost::json::memory_resource {
 public:
  explicit CountingResource(BudgetSlot budget) noexcept : budget_(std::move(budget)) {}

 private:
  void* do_allocate(std::size_t n, std::size_t) override {
    if (Budget* b = *budget_; b && !b->charge(n)) throw LimitReached{};
    return ::operator new(n);
  }
  // boost::json asks for no alignment beyond new's own, and names the same one
  // differently when it gives the memory back.
  void do_deallocate(void* p, std::size_t, std::size_t) override { ::operator delete(p); }
  [[nodiscard]] bool do_is_equal(const memory_resource& other) const noexcept override {
    return this == &other;
  }

  BudgetSlot budget_;
};

// The blocks of boost::json's containers: a header of two 32-bit counts (and an
// object's hash salt), then the elements; an object past 18 members adds a
// 32-bit bucket index per member, and each key is a block of its own.
constexpr std::size_t kSmallObject = 18;
constexpr std::size_t kInlineText = 14;

}  // namespace

bool Budget::charge(std::size_t bytes) noexcept {
  if (bytes == 0) return true;
  if (bytes > left_) return false;
  // As malloc takes it: the block and an 8-byte header, in steps of 16, at least 32.
  const std::size_t chunk = std::max<std::size_t>(32, (bytes + 8 + 15) & ~std::size_t{15});
  if (chunk > left_) return false;
  left_ -= chunk;
  return true;
}

bool Budget::charge_value(const boost::json::value& v) noexcept {
  switch (v.kind()) {
    case boost::json::kind::string: {
      const auto& s = v.get_string();
      return s.size() <= kInlineText || charge(8 + s.capacity() + 1);
    }
    case boost::json::kind::array: {
      const auto& a = v.get_array();
      if (a.capacity() != 0 && !charge(8 + a.capacity() * sizeof(boost::json::value))) {
        return false;
      }
      return std::all_of(a.begin(), a.end(), [&](const auto& e) { return charge_value(e); });
    }
    case boost::json::kind::object: {
      const auto& o = v.get_object();
      const std::size_t per_member = sizeof(boost::json::key_value_pair) +
                                     (o.capacity() > kSmallObject ? sizeof(std::uint32_t) : 0);
      if (o.capacity() != 0 && !charge(16 + o.capacity() * per_member)) return false;
      return std::all_of(o.begin(), o.end(), [&](const auto& m) {
        return charge(m.key().size() + 1) && charge_value(m.value());
      });
    }
    default:
      return true;
  }
}

Budget::~Budget() {
  if (used() > kTrimAbove) malloc_trim(0);
}

std::string Budget::exceeded() const {
  return fmt::format("answer larger than its memory limit of {} bytes", limit_);
}

std::expected<boost::json::value, std::string> parse_document(
    std::string_view text, Budget& budget, const boost::json::parse_options& options) {
  const auto slot = std::make_shared<Budget*>(&budget);
  // The value keeps the resource; what is added to it later is not counted.
  const std::unique_ptr<Budget*, void (*)(Budget**)> close(slot.get(),
                                                           [](Budget** b) { *b = nullptr; });
  auto storage = boost::json::make_shared_resource<CountingResource>(slot);
  boost::system::error_code ec;
  try {
    // The parser's own stack of values under way counts too.
    boost::json::parser parser(storage, options);
    parser.reset(storage);
    parser.write(text.data(), text.size(), ec);
    if (ec) return std::unexpected(ec.message());
    return parser.release();
  } catch (const LimitReached&) {
    return std::unexpected(budget.exceeded());
  }
}

std::expected<boost::json::value, std::string> parse_document(
    std::string_view text, const boost::json::parse_options& options) {
  Budget budget;
  return parse_document(text, budget, options);
}

}  // namespace tolvik::json
