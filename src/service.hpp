// The service assembly: the rest of the main body once the configuration is parsed.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "src/config.hpp"
#include "src/runtime.hpp"

namespace tolvik {

// Builds the service's parts from `config` and runs the epoch watch on the calling
// (main) task; spawned parts run on `runtime`'s worker pool.
boost::asio::awaitable<void> run_service(config::Config config, Runtime& runtime);

}  // namespace tolvik
