#include "src/runtime.hpp"

#include <cxxabi.h>
#include <fmt/format.h>
#include <sched.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <cstdlib>
#include <exception>
#include <thread>
#include <typeinfo>

#include "platform/log/log.hpp"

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

std::string demangled(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && readable ? readable : name;
  std::free(readable);
  return out;
}

// "<type>: <what>" of the exception being handled, or "<type>" when it is not a
// std::exception. Call inside a handler only.
std::string name_current_exception() {
  try {
    throw;
  } catch (const std::exception& ex) {
    return demangled(typeid(ex).name()) + ": " + ex.what();
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangled(type->name()) : std::string("an exception of unknown type");
  }
}

[[noreturn]] void on_terminate() noexcept {
  try {
    if (std::current_exception()) {
      log::write_diagnostic("the process ended on an uncaught exception: " +
                            name_current_exception());
    } else {
      log::write_diagnostic("the process ended: terminate called without an exception");
    }
  } catch (...) {
    log::write_diagnostic("the process ended on an uncaught exception");
  }
  end_process(101);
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
    if (e) log::write_diagnostic("a spawned task failed: " + describe(e));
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

void Runtime::run_then_exit(boost::asio::awaitable<void> body) {
  const auto outcome = block_on(std::move(body));
  if (!outcome) log::write_diagnostic(outcome.error());
  end_process(outcome ? 0 : 101);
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
  try {
    log::write_diagnostic(fmt::format("{}: {}", what, cause));
  } catch (...) {
    log::write_diagnostic(what);
  }
  end_process(101);
}

void end_process_on_uncaught_exceptions() noexcept { std::set_terminate(&on_terminate); }

void end_process(int status) noexcept {
  // Workers go on running until _Exit: the end holds the log's writer through it,
  // so that a line one of them is writing is finished and none is started.
  log::hold_for_exit();
  std::_Exit(status);
}

}  // namespace tolvik
