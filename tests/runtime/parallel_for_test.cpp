#include "runtime/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(ParallelFor, RunsEveryIndexExactlyOnceWhateverTheThreads) {
  for (int jobs : {1, 3, 16, 200}) {
    std::vector<std::atomic<int>> runs(97);
    runtime::parallelFor(runs.size(), jobs, [&](size_t i) { ++runs[i]; });
    for (size_t i = 0; i < runs.size(); ++i)
      EXPECT_EQ(runs[i].load(), 1) << "jobs " << jobs << ", index " << i;
  }
  runtime::parallelFor(0, 8, [](size_t) { ADD_FAILURE() << "ran an index of nothing"; });
}

// Whichever thread fails first, the error is that of the lowest failing
// index, as a loop in order meets it; every index still ran.
TEST(ParallelFor, RethrowsTheLowestFailingIndexAfterAllHaveRun) {
  for (int jobs : {1, 4, 13}) {
    std::atomic<int> ran{0};
    try {
      runtime::parallelFor(64, jobs, [&](size_t i) {
        ++ran;
        if (i == 60 || i == 17 || i == 41) throw std::runtime_error(std::to_string(i));
      });
      ADD_FAILURE() << "no error, jobs " << jobs;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "17") << "jobs " << jobs;
    }
    EXPECT_EQ(ran.load(), 64) << "jobs " << jobs;
  }
}

}  // namespace
