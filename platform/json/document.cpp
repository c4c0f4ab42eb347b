#include "platform/json/document.hpp"

#include <fmt/format.h>

#include <boost/json/memory_resource.hpp>
#include <boost/json/parser.hpp>
#include <boost/json/storage_ptr.hpp>
#include <memory>
#include <new>

namespace tolvik::json {
namespace {

struct LimitReached {};

// What a document may still take; unlimited once sealed.
struct Budget {
  std::size_t left;
  bool sealed = false;
};

// Hands out memory like new and delete, drawing on the budget until it is sealed;
// past the budget it throws LimitReached instead.
class CountingResource final : public boost::json::memory_resource {
 public:
  explicit CountingResource(std::shared_ptr<Budget> budget) noexcept
      : budget_(std::move(budget)) {}

 private:
  void* do_allocate(std::size_t n, std::size_t) override {
    if (!budget_->sealed) {
      if (n > budget_->left) throw LimitReached{};
      budget_->left -= n;
    }
    return ::operator new(n);
  }
  // boost::json asks for no alignment beyond new's own, and names the same one
  // differently when it gives the memory back.
  void do_deallocate(void* p, std::size_t, std::size_t) override { ::operator delete(p); }
  [[nodiscard]] bool do_is_equal(const memory_resource& other) const noexcept override {
    return this == &other;
  }

  std::shared_ptr<Budget> budget_;
};

}  // namespace

std::expected<boost::json::value, std::string> parse_document(
    std::string_view text, const boost::json::parse_options& options, std::size_t limit) {
  auto budget = std::make_shared<Budget>(Budget{limit});
  auto storage = boost::json::make_shared_resource<CountingResource>(budget);
  boost::system::error_code ec;
  try {
    // The parser's own stack of values under way counts too.
    boost::json::parser parser(storage, options);
    parser.reset(storage);
    parser.write(text.data(), text.size(), ec);
    if (ec) return std::unexpected(ec.message());
    boost::json::value out = parser.release();
    budget->sealed = true;
    return out;
  } catch (const LimitReached&) {
    return std::unexpected(fmt::format("document larger than the limit of {} bytes", limit));
  }
}

}  // namespace tolvik::json
