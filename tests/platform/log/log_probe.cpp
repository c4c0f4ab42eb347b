// Installs logging from the environment as the service does, then writes one event
// per level of a service target and an ERROR and WARN of a library target.
#include "platform/log/log.hpp"

namespace tlog = tolvik::log;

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
  return 0;
}
