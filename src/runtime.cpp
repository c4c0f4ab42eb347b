#include "src/runtime.hpp"

#include <fmt/format.h>
#include <sched.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

namespace tolvik {
namespace {

std::string describe(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

std::size_t Runtime::default_workers() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    if (const int n = CPU_COUNT(&set); n > 0) return static_cast<std::size_t>(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

Runtime::Runtime(std::size_t workers) { pool_.emplace(workers); }

std::expected<std::unique_ptr<Runtime>, std::error_code> Runtime::build(std::size_t workers) {
  try {
    return std::unique_ptr<Runtime>(new Runtime(workers > 0 ? workers : 1));
  } catch (const std::system_error& e) {
    return std::unexpected(e.code());
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
  }
}

Runtime::~Runtime() { shutdown(); }

boost::asio::any_io_executor Runtime::worker_executor() noexcept { return pool_->get_executor(); }
boost::asio::any_io_executor Runtime::main_executor() noexcept { return main_.get_executor(); }

void Runtime::spawn(boost::asio::awaitable<void> task) {
  boost::asio::co_spawn(*pool_, std::move(task), [](const std::exception_ptr& e) {
    if (e) std::fprintf(stderr, "a spawned task failed: %s\n", describe(e).c_str());
  });
}

std::expected<void, std::string> Runtime::block_on(boost::asio::awaitable<void> body) {
  std::exception_ptr fault;
  boost::asio::co_spawn(main_, std::move(body), [&](const std::exception_ptr& e) {
    fault = e;
    // Work the body left behind on the main thread does not keep it waiting.
    main_.stop();
  });
  main_.run();
  if (fault) return std::unexpected("the main task failed: " + describe(fault));
  return {};
}

void Runtime::shutdown() noexcept {
  if (!pool_) return;
  pool_->stop();
  pool_->join();
  // Destroying the pool destroys the tasks still suspended on it, releasing what they hold.
  pool_.reset();
  main_.stop();
}

void start_up_failure(std::string_view what, std::string_view cause) noexcept {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(cause.size()), cause.data());
  end_process(101);
}

void end_process(int status) noexcept {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace tolvik
