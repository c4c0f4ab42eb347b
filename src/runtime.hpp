// The process's one asynchronous run time: a pool of worker threads for spawned
// tasks, and the main thread, which runs the main body until it returns.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvik {

class Runtime {
 public:
  // One worker per processor available to the process (at least one).
  [[nodiscard]] static std::size_t default_workers() noexcept;

  // Starts `workers` idle worker threads. Fails with the system error when a thread
  // cannot be started (no threads are left running then).
  [[nodiscard]] static std::expected<std::unique_ptr<Runtime>, std::error_code> build(
      std::size_t workers = default_workers());

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();  // shuts down

  // Tasks started on this executor run on the worker threads; its timers too.
  [[nodiscard]] boost::asio::any_io_executor worker_executor() noexcept;
  // The executor of the main body (the main thread).
  [[nodiscard]] boost::asio::any_io_executor main_executor() noexcept;

  // Starts `task` on the worker pool and lets it run on its own. An exception that
  // escapes it is written to standard error (see log::write_diagnostic); the
  // process goes on.
  void spawn(boost::asio::awaitable<void> task);

  // Runs `body` on the calling thread and returns when it has finished. A fault (an
  // exception) that escapes it comes back as a text naming it. Call once.
  [[nodiscard]] std::expected<void, std::string> block_on(boost::asio::awaitable<void> body);

  // Runs `body` as block_on does, then ends the process (see end_process): with
  // status 0 when it returned, with 101 when a fault escaped it, naming the fault
  // on standard error (see log::write_diagnostic). Nothing still running holds the end
  // up: not a spawned task, not a name lookup that has not returned (destroying
  // its context would wait for the lookup's thread).
  [[noreturn]] void run_then_exit(boost::asio::awaitable<void> body);

  // Stops every spawned task at its next suspension point, releases it, and waits for
  // the worker threads to finish. Safe to call more than once; nothing may be spawned
  // or run after it.
  void shutdown() noexcept;

 private:
  explicit Runtime(std::size_t workers);

  boost::asio::io_context main_{1};
  std::optional<boost::asio::thread_pool> pool_;  // empty after shutdown
};

// Ends the process with `status` as soon as a log line or a message on standard
// error being written is finished, flushing standard output and standard error and
// holding the log's writer through the end (see log::hold_for_exit), so that no
// line is cut and none is started. Spawned tasks are not stopped and no
// destructors run, so nothing races with the worker threads still running.
[[noreturn]] void end_process(int status) noexcept;

// A start-up step failed and the service cannot run: writes "<what>: <cause>"
// on standard error (see log::write_diagnostic) and ends the process with status 101
// (see end_process).
[[noreturn]] void start_up_failure(std::string_view what, std::string_view cause) noexcept;

// From here on, an exception that nothing catches (one thrown by a completion
// handler out of the main thread's run or out of a worker thread, say) ends the
// process with status 101 and a message naming it on standard error, not with
// an abort. Call first thing in main.
void end_process_on_uncaught_exceptions() noexcept;

}  // namespace tolvik
