// Writes the matching corpus: corpus_gen DIR [--pairs] [--seed N] [EL_CENTRO_AT2].
// Without --seed it is the published corpus; another seed draws a held-out
// one. --pairs writes the corpus of pairs instead (its own default seed).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "corpus_problem.h"
#include "corpus_writer.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: corpus_gen DIR [--pairs] [--seed N] [EL_CENTRO_AT2]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const char* dir = argv[1];
  const char* elCentro = CORPUS_EL_CENTRO_AT2;
  std::optional<std::uint64_t> seed;
  bool pairs = false;
  for (int i = 2; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--pairs") {
      pairs = true;
    } else if (std::string_view(argv[i]) == "--seed" && i + 1 < argc) {
      const std::string_view text = argv[++i];
      std::uint64_t value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      seed = value;
      if (ec != std::errc() || end != text.data() + text.size()) return usage();
    } else if (argv[i][0] != '-' && elCentro == std::string_view(CORPUS_EL_CENTRO_AT2)) {
      elCentro = argv[i];
    } else {
      return usage();
    }
  }
  try {
    int redrawn = 0;
    const std::vector<corpus::CorpusProblem> problems =
        pairs ? corpus::pairProblems(&redrawn, seed.value_or(corpus::kPairCorpusSeed))
              : corpus::corpusProblems(&redrawn, seed.value_or(corpus::kCorpusSeed));
    corpus::writeCorpus(dir, problems, elCentro);
    std::printf("corpus_gen: %zu %s in %s (%d draws the problem checks refused, drawn again)\n",
                problems.size(), pairs ? "pairs" : "problems", dir, redrawn);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corpus_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
