// Work spread over threads one index at a time (a motion, a block of lines):
// each index runs exactly once, on whichever thread is free, and writes only
// its own results, so what comes out does not depend on the number of threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace runtime {

// Threads to use unless told: one per core.
inline int defaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// Runs body(i) for i = 0 .. count - 1 on up to `jobs` threads (the caller's
// among them). When bodies throw, the exception of the lowest index is
// rethrown after all have ended: the one a loop in order would have met.
template <class Body>
void parallelFor(size_t count, int jobs, Body body) {
  std::vector<std::exception_ptr> failures(count);
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next++) < count;) {
      try {
        body(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  const size_t n = std::min(count, static_cast<size_t>(std::max(jobs, 1)));
  // A thread the system refuses leaves its share to the others.
  try {
    for (size_t t = 1; t < n; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
  }
  work();
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& f : failures)
    if (f) std::rethrow_exception(f);
}

}  // namespace runtime
