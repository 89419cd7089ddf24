#pragma once
// The time this thread has spent running, in seconds. The machines the benchmarks run on are
// often shared: a paired figure timed on the wall clock takes in every slice the thread waited
// for a core, this one only the work itself.
#include <ctime>

namespace bench_support {

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace bench_support
