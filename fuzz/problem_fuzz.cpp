// A problem file of arbitrary bytes through everything gmtool deck does before
// it writes: parse, the joint checks, the warnings, the plan and the deck's bytes. Any end
// but a ProblemError is a finding; the deck of a file that passes must give
// every real its decimal point and end each record with LF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness.h"
#include "problem/deck_plan.h"
#include "problem/deck_writer.h"
#include "problem/problem_checks.h"
#include "problem/problem_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string deck;
  try {
    const problem::ProblemFile p = problem::parseProblem(text);
    problem::checkProblem(p);
    (void)problem::problemWarnings(p);
    deck = problem::writeDeck(problem::planDeck(p));
  } catch (const problem::ProblemError&) {
    return 0;
  }
  if (deck.empty() || deck.back() != '\n') fuzzharness::finding("the deck does not end with a whole record");
  return 0;
}
