// ASCE/SEI 7-22 Chapter 16, 16.2: the suite's pairs judged by the mean of
// their maximum-direction (RotD100) spectra over the period range of
// 16.2.3.1.
#include <string>

#include "reportdata/code_checks.h"
#include "reportdata/code_rules.h"
#include "reportdata/suite_spectra.h"

namespace reportdata {
namespace {

const std::string kCode = "asce7-22";

void requireFacts(const SuiteFacts& f, const Asce7Rules& r) {
  require(r.periodLow > 0.0 && r.periodLow <= r.periodHigh, kCode,
          "the period range of 16.2.3.1 must satisfy 0 < LOW <= HIGH (s)");
  require(!f.target.empty(), kCode, "the suite has no target spectrum");
  require(f.target.size() == f.periods.size(), kCode, "the target and the periods differ in size");
  require(!f.rotd100.empty(), kCode, "the rules judge pairs of horizontal components; the suite has none");
  for (const auto& s : f.rotd100)
    require(s.size() == f.periods.size(), kCode, "a RotD100 spectrum and the periods differ in size");
}

}  // namespace

std::vector<CodeCheck> asce7Checks(const SuiteFacts& facts, const Asce7Rules& rules) {
  requireFacts(facts, rules);
  const Band band = ruleBand(rules.periodLow, rules.periodHigh, facts.periods, kCode + ": the period range");
  std::vector<CodeCheck> checks;
  checks.push_back(atLeast(kCode, "16.2.2", "number of ground-motion pairs at least the minimum", "suite",
                           static_cast<double>(facts.rotd100.size()), static_cast<double>(rules.minPairs)));
  const std::vector<double> mean = meanSpectrum(facts.rotd100, facts.periods.size());
  const Worst w = lowestRatio(facts.periods, mean, facts.target, band);
  CodeCheck c = rules.matched
                    ? atLeast(kCode, "16.2.3.3", "mean RotD100 / target over the period range (matched)",
                              "suite", w.value, rules.matchedFloor)
                    : atLeast(kCode, "16.2.3.2", "mean RotD100 / target over the period range (scaled)",
                              "suite", w.value, rules.scaledFloor);
  c.period = w.period;
  checks.push_back(c);
  return checks;
}

}  // namespace reportdata
