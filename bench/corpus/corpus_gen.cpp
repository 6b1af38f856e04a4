// Writes the matching corpus: corpus_gen DIR [--seed N] [EL_CENTRO_AT2].
// Without --seed it is the published corpus; another seed draws a held-out one.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>

#include "corpus_problem.h"
#include "corpus_writer.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: corpus_gen DIR [--seed N] [EL_CENTRO_AT2]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const char* dir = argv[1];
  const char* elCentro = CORPUS_EL_CENTRO_AT2;
  std::uint64_t seed = corpus::kCorpusSeed;
  for (int i = 2; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--seed" && i + 1 < argc) {
      const std::string_view text = argv[++i];
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
      if (ec != std::errc() || end != text.data() + text.size()) return usage();
    } else if (argv[i][0] != '-' && elCentro == std::string_view(CORPUS_EL_CENTRO_AT2)) {
      elCentro = argv[i];
    } else {
      return usage();
    }
  }
  try {
    int redrawn = 0;
    const std::vector<corpus::CorpusProblem> problems = corpus::corpusProblems(&redrawn, seed);
    corpus::writeCorpus(dir, problems, elCentro);
    std::printf("corpus_gen: %zu problems in %s (%d draws the problem checks refused, drawn again)\n",
                problems.size(), dir, redrawn);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corpus_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
