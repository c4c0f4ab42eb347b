#include "src/service.hpp"

namespace tolvik {

boost::asio::awaitable<void> run_service(config::Config config, Runtime& runtime) {
  (void)config;
  (void)runtime;
  co_return;
}

}  // namespace tolvik
