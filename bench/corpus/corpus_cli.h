// What the corpus benchmarks share on their command line and in running:
// DIR [--jobs N] [--first I --last J] [--csv FILE], and the problems run
// side by side on N threads, each outcome in its problem's place.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corpus {

struct BenchOptions {
  std::string dir, csv;
  int jobs = 1, first = 1, last = 1 << 30;
};

// Reads the shared options; `extra(name, value)` takes a benchmark's own
// option with a value and says whether it knew it. Throws `usage` on
// anything else.
inline BenchOptions parseBenchOptions(
    int argc, char** argv, const std::string& usage,
    const std::function<bool(const std::string&, const char*)>& extra = {}) {
  BenchOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--jobs" && hasValue)
      o.jobs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--first" && hasValue)
      o.first = std::atoi(argv[++i]);
    else if (a == "--last" && hasValue)
      o.last = std::atoi(argv[++i]);
    else if (a == "--csv" && hasValue)
      o.csv = argv[++i];
    else if (hasValue && extra && extra(a, argv[i + 1]))
      ++i;
    else if (o.dir.empty() && a[0] != '-')
      o.dir = a;
    else
      throw std::runtime_error(usage);
  }
  if (o.dir.empty()) throw std::runtime_error(usage);
  return o;
}

// run(problem) for each problem on `jobs` threads; the first exception any
// of them throws is rethrown once all have stopped.
template <class Outcome, class Problem, class Run>
std::vector<Outcome> runOnThreads(const std::vector<Problem>& problems, int jobs, Run run) {
  std::vector<Outcome> out(problems.size());
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex lock;
  auto work = [&] {
    for (size_t i; (i = next++) < problems.size();) {
      try {
        out[i] = run(problems[i]);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < jobs; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  return out;
}

}  // namespace corpus
