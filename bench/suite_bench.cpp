// What gmtool suite adds to each groundsim run: planning (each deck read
// in-process), starting the process, waiting, and the table. The decks ask
// for no motions, so groundsim's own work is only reading and preparing them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "gmtool/suite_command.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDecks = 100;

// A folder removed when the program ends.
struct ScratchRoot {
  fs::path path = fs::temp_directory_path() / ("gm-suite-bench-" + std::to_string(getpid()));
  ~ScratchRoot() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// kDecks directories holding the deck without motions, made once.
const std::vector<fs::path>& deckDirs() {
  static const ScratchRoot scratch;
  static const std::vector<fs::path> dirs = [] {
    const fs::path& root = scratch.path;
    std::ifstream source(BENCH_DECK);
    std::stringstream deck;
    deck << source.rdbuf();
    std::vector<fs::path> made;
    for (int i = 0; i < kDecks; ++i) {
      const fs::path dir = root / ("deck" + std::to_string(i));
      fs::create_directories(dir);
      std::ofstream(dir / "DATA") << deck.str();
      made.push_back(dir);
    }
    return made;
  }();
  return dirs;
}

void BM_SuitePerDeck(benchmark::State& state) {
  gmtool::SuiteArguments arguments;
  arguments.dirs = deckDirs();
  arguments.jobs = state.range(0);
  arguments.groundsim = fs::path(GROUNDSIM_EXE);
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(gmtool::runSuiteCommand(arguments, {GROUNDSIM_EXE, {}}, out, err));
  }
  state.SetItemsProcessed(state.iterations() * kDecks);
  state.counters["per_deck"] = benchmark::Counter(static_cast<double>(state.iterations() * kDecks),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SuitePerDeck)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
