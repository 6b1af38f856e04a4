// EN 1998-1:2004 3.2.3.1.2: a suite of artificial accelerograms (3.2.3.1.3
// holds recorded and simulated ones to the same rules (4)a-c).
#include <string>

#include "reportdata/code_checks.h"
#include "reportdata/code_rules.h"
#include "reportdata/suite_spectra.h"

namespace reportdata {
namespace {

const std::string kCode = "ec8";

void requireFacts(const SuiteFacts& f, const Ec8Rules& r) {
  require(r.t1 > 0.0, kCode, "T1 must be a positive period (s)");
  require(r.agS > 0.0, kCode, "ag S must be a positive acceleration (g)");
  require(!f.target.empty(), kCode, "the suite has no target spectrum");
  require(f.target.size() == f.periods.size(), kCode, "the target and the periods differ in size");
  for (const auto& s : f.psa)
    require(s.size() == f.periods.size(), kCode, "a spectrum and the periods differ in size");
  require(f.zeroPeriod.size() == f.psa.size(), kCode, "one zero-period value per motion is needed");
  require(f.stationaryDuration.empty() || f.stationaryDuration.size() == f.psa.size(), kCode,
          "one stationary duration per motion is needed");
}

CodeCheck recordCount(const SuiteFacts& f, const Ec8Rules& r) {
  return atLeast(kCode, "3.2.3.1.2(4)a", "number of records at least the minimum", "suite",
                 static_cast<double>(f.psa.size()), static_cast<double>(r.minRecords));
}

CodeCheck zeroPeriodMean(const SuiteFacts& f, const Ec8Rules& r) {
  double mean = 0.0;
  for (double v : f.zeroPeriod) mean += v / static_cast<double>(f.zeroPeriod.size());
  return atLeast(kCode, "3.2.3.1.2(4)b", "mean zero-period spectral acceleration (g) not below ag S", "suite",
                 f.zeroPeriod.empty() ? 0.0 : mean, r.agS);
}

CodeCheck meanOverBand(const SuiteFacts& f, const Ec8Rules& r, const Band& band) {
  const std::vector<double> mean = meanSpectrum(f.psa, f.periods.size());
  const Worst w = f.psa.empty() ? Worst{0.0, band.lo} : lowestRatio(f.periods, mean, f.target, band);
  const std::string rule = "mean 5 % spectrum / elastic spectrum over " + decimalText(r.bandLow) + " T1 - " +
                           decimalText(r.bandHigh) + " T1";
  CodeCheck c = atLeast(kCode, "3.2.3.1.2(4)c", rule, "suite", w.value, r.meanFloor);
  c.period = w.period;
  return c;
}

void addStationaryParts(std::vector<CodeCheck>& checks, const SuiteFacts& f, const Ec8Rules& r) {
  const char* clause = "3.2.3.1.2(3)";
  const char* rule = "stationary part of an artificial record (s) at least the minimum";
  if (f.stationaryDuration.empty()) {
    checks.push_back(skipped(kCode, clause, rule, r.minStationary));
    return;
  }
  for (size_t m = 0; m < f.stationaryDuration.size(); ++m)
    checks.push_back(
        atLeast(kCode, clause, rule, motionSubject(m), f.stationaryDuration[m], r.minStationary));
}

}  // namespace

std::vector<CodeCheck> ec8Checks(const SuiteFacts& facts, const Ec8Rules& rules) {
  requireFacts(facts, rules);
  const Band band = ruleBand(rules.bandLow * rules.t1, rules.bandHigh * rules.t1, facts.periods,
                             kCode + ": T1 = " + decimalText(rules.t1) + " s");
  std::vector<CodeCheck> checks = {recordCount(facts, rules), zeroPeriodMean(facts, rules),
                                   meanOverBand(facts, rules, band)};
  addStationaryParts(checks, facts, rules);
  return checks;
}

}  // namespace reportdata
