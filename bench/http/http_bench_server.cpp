// The test server answering every POST with the benchmark's 200-byte JSON body,
// as a process of its own for wrk and http_roundtrip to share. Prints its URL
// on the first line of standard output, then serves until killed.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/http/payloads.hpp"
#include "testing/http/server.hpp"

int main() {
  tolvik::test_http::Server server;
  server.set_handler([](const tolvik::test_http::Request&) {
    return tolvik::test_http::Reply::json(std::string(tolvik::bench::kAnswerBody));
  });
  std::printf("%s\n", server.url("/").c_str());
  std::fflush(stdout);
  for (;;) pause();
}
