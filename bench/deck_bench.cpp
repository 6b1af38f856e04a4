// The whole groundsim run on the large deck (300 periods, 5001 samples, 10
// cycles, 10 motions), in-process in a scratch directory, on each kernel set
// this processor runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "groundsim/driver.h"
#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "records.h"
#include "runtime/run_end.h"

namespace {

namespace fs = std::filesystem;

// A fresh private directory holding the deck, made current while it lives.
class DeckDirectory {
 public:
  explicit DeckDirectory(const std::string& deck) : saved_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "groundsim-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
    std::ofstream(path_ / "DATA", std::ios::binary) << deck;
    fs::current_path(path_);
  }
  ~DeckDirectory() {
    fs::current_path(saved_);
    fs::remove_all(path_);
  }
  DeckDirectory(const DeckDirectory&) = delete;
  DeckDirectory& operator=(const DeckDirectory&) = delete;

 private:
  fs::path saved_, path_;
};

void runDeck(benchmark::State& state, const kernels::KernelSet* set) {
  const kernels::ForcedKernels forced(*set);
  const DeckDirectory dir(bench::readDataFile("large.DATA"));
  for (auto _ : state) {
    try {
      groundsim::runGroundsim();
    } catch (const runtime::RunEnd& end) {
      if (end.status != 0) state.SkipWithError("the large deck did not end with status 0");
    }
  }
}

const int kRegistered = [] {
  for (const kernels::KernelSet* set : kernels::compiledKernelSets())
    if (kernels::runsHere(set->isa))
      benchmark::RegisterBenchmark(("BM_LargeDeck/" + std::string(set->name)).c_str(), runDeck, set)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(2.0);
  return 0;
}();

}  // namespace
