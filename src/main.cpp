#include <malloc.h>

#include <boost/asio/awaitable.hpp>
#include <csignal>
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
    tolvik::start_up_failure("Failed installing logging", "a logger is already installed");
  }
  auto config = tolvik::config::Config::parse(argc, argv);
  co_await tolvik::run_service(std::move(config), runtime);
}

}  // namespace

int main(int argc, char** argv) {
  // One malloc arena for every thread. With one per worker thread, each arena
  // keeps the peak of what was freed in it (a large answer read on that thread),
  // so the process's memory would grow with the number of processors.
  mallopt(M_ARENA_MAX, 1);
  // Blocks of 128 KiB and more are mapped apart and given back when freed; left
  // to itself, malloc raises that threshold as large blocks are freed, and then
  // keeps one answer's freed lists in the arena under the next one's.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // An exception out of a completion handler ends the process with status 101.
  tolvik::end_process_on_uncaught_exceptions();
  // A write to a closed pipe or socket fails with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  auto runtime = tolvik::Runtime::build();
  if (!runtime) {
    tolvik::start_up_failure("Failed building the Runtime", runtime.error().message());
  }
  (*runtime)->run_then_exit(main_body(argc, argv, **runtime));
}
