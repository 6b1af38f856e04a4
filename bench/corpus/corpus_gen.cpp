// Writes the matching corpus: corpus_gen DIR [EL_CENTRO_AT2].
#include <cstdio>
#include <exception>

#include "corpus_problem.h"
#include "corpus_writer.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: corpus_gen DIR [EL_CENTRO_AT2]\n");
    return 2;
  }
  try {
    int redrawn = 0;
    const std::vector<corpus::CorpusProblem> problems = corpus::corpusProblems(&redrawn);
    corpus::writeCorpus(argv[1], problems, argc == 3 ? argv[2] : CORPUS_EL_CENTRO_AT2);
    std::printf("corpus_gen: %zu problems in %s (%d draws the problem checks refused, drawn again)\n",
                problems.size(), argv[1], redrawn);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corpus_gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
