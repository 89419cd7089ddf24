#pragma once
// Runs independent jobs of the content build on a few threads. Jobs must not share mutable
// state; each writes its own outputs.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace tools {

// Threads to use: TC_BUILD_THREADS when set, else the machine's cores.
inline unsigned BuildThreads() {
  if (const char* env = std::getenv("TC_BUILD_THREADS")) {
    int n = std::atoi(env);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// Calls job(i) for i in [0, count), the lowest indices first, on up to `threads` threads.
inline void ParallelFor(size_t count, const std::function<void(size_t)>& job, unsigned threads = BuildThreads()) {
  if (count == 0) return;
  unsigned n = static_cast<unsigned>(std::min<size_t>(threads, count));
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < count; i = next++) job(i);
  };
  if (n <= 1) {
    worker();
    return;
  }
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
}

}  // namespace tools
