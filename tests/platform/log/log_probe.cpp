// Installs logging from the environment as the service does, then writes one event
// per level of a service target and an ERROR and WARN of a library target. With
// LOG_PROBE_NO_MEMORY set, one more ERROR is logged while no memory can be had.
#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/log/log.hpp"

namespace tlog = tolvik::log;

namespace {
std::atomic<bool> g_no_memory{false};
}  // namespace

void* operator new(std::size_t size) {
  if (g_no_memory.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main() {
  if (!tlog::init_from_env()) return 3;
  if (tlog::init_from_env()) return 4;  // a second installation must fail
  tlog::trace("tolvik::probe", "trace event");
  tlog::debug("tolvik::probe", "debug event");
  tlog::info("tolvik::probe", "info event");
  tlog::warn("tolvik::probe", "warn event");
  tlog::error("tolvik::probe", "error event {}", 42);
  tlog::warn("orvane_rpc_client::nonblocking::rpc_client", "library warn");
  tlog::error("orvane_rpc_client::nonblocking::rpc_client", "library error");
  if (std::getenv("LOG_PROBE_NO_MEMORY")) {
    g_no_memory = true;
    tlog::error("tolvik::probe", "an event that needs memory: {}", 42);
    g_no_memory = false;
  }
  return 0;
}
