#include <boost/asio/awaitable.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/dotenv/dotenv.hpp"
#include "platform/log/log.hpp"
#include "src/config.hpp"
#include "src/runtime.hpp"
#include "src/service.hpp"

namespace {

boost::asio::awaitable<void> main_body(int argc, char** argv, tolvik::Runtime& runtime) {
  (void)tolvik::dotenv::load();
  if (!tolvik::log::init_from_env()) {
    std::fputs("Failed installing logging: a logger is already installed\n", stderr);
    std::exit(101);
  }
  auto config = tolvik::config::Config::parse(argc, argv);
  co_await tolvik::run_service(std::move(config), runtime);
}

}  // namespace

int main(int argc, char** argv) {
  // A write to a closed pipe or socket fails with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  auto runtime = tolvik::Runtime::build();
  if (!runtime) {
    std::fprintf(stderr, "Failed building the Runtime: %s\n", runtime.error().message().c_str());
    return 101;
  }
  const auto outcome = (*runtime)->block_on(main_body(argc, argv, **runtime));
  (*runtime)->shutdown();
  if (!outcome) {
    std::fprintf(stderr, "%s\n", outcome.error().c_str());
    return 101;
  }
  return 0;
}
