// Test support: the heap a piece of work takes.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// From AddressSanitizer's run-time: bytes in live allocations.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace tolvik::testing {

// Bytes of heap in use by the whole process.
inline std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // Blocks this large are mapped apart from the arena: count both.
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// The most heap in use, above what was in use when it started, sampled every
// millisecond while it lives.
class HeapPeak {
 public:
  HeapPeak()
      : base_(heap_in_use()), sampler_([this] {
          while (!done_) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~HeapPeak() { stop(); }
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;

  // Stops sampling (after one last sample) and gives the peak.
  std::size_t stop() {
    done_ = true;
    if (sampler_.joinable()) sampler_.join();
    sample();
    return peak_;
  }

 private:
  void sample() {
    const std::size_t now = heap_in_use();
    if (now > base_) peak_ = std::max(peak_.load(), now - base_);
  }

  std::size_t base_;
  std::atomic<bool> done_{false};
  std::atomic<std::size_t> peak_{0};
  std::thread sampler_;
};

}  // namespace tolvik::testing
