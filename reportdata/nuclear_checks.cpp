// A design time history judged record by record, as the US NRC Standard
// Review Plan 3.7.1 (Rev. 4), II.1.B, Option 1, Approach 2, with the density
// check of its Appendix A, and ASCE/SEI 4-16 2.3 judge it: the same rules,
// with a looser limit on the correlation of the components.
#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/spectrum.h"
#include "reportdata/code_checks.h"
#include "reportdata/code_rules.h"

namespace reportdata {
namespace {

struct Clauses {
  std::string code;
  std::string history;      // time step, duration and spectrum rules
  std::string density;      // the density check
  std::string independent;  // the components' correlation
};

const Clauses kSrp = {"srp3.7.1", "II.1.B Option 1 Approach 2", "Appendix A", "II.1.B"};
const Clauses kAsce4 = {"asce4-16", "2.3", "2.3", "2.3"};

// The spectra the rules judge: on the grid they name when the report
// computed them there, else at the report's periods.
struct Judged {
  const std::vector<double>& periods;
  const std::vector<double>& target;
  const std::vector<std::vector<double>>& psa;
};

Judged judgedSpectra(const SuiteFacts& f) {
  if (f.nuclearSpectra) return {f.nuclearSpectra->periods, f.nuclearSpectra->target, f.nuclearSpectra->psa};
  return {f.periods, f.target, f.psa};
}

void requireFacts(const SuiteFacts& f, const NuclearRules& r, const std::string& code) {
  require(f.dt > 0.0, code, "the time step must be positive");
  require(r.freqLow > 0.0 && r.freqLow < r.freqHigh, code,
          "the frequency band must satisfy 0 < LOW < HIGH (Hz)");
  const Judged j = judgedSpectra(f);
  require(!j.target.empty(), code, "the suite has no target spectrum");
  require(j.target.size() == j.periods.size(), code, "the target and the periods differ in size");
  require(j.psa.size() == f.psa.size(), code, "one spectrum per motion is needed");
  for (const auto& s : j.psa)
    require(s.size() == j.periods.size(), code, "a spectrum and the periods differ in size");
  require(f.duration.size() == f.psa.size() && f.strongDuration.size() == f.psa.size(), code,
          "one duration and one strong-motion duration per motion are needed");
  if (f.targetPsd.empty()) return;
  require(f.targetPsd.size() == f.psdFrequencies.size(), code,
          "the target density and its frequencies differ in size");
  require(f.psd.size() == f.psa.size(), code, "one density per motion is needed");
  for (const auto& p : f.psd)
    require(p.size() == f.psdFrequencies.size(), code, "a density and its frequencies differ in size");
}

void addSpectrumRules(std::vector<CodeCheck>& out, const Clauses& k, const Judged& f, const NuclearRules& r,
                      size_t m, const Band& band) {
  const std::string subject = motionSubject(m);
  const Worst lo = lowestRatio(f.periods, f.psa[m], f.target, band);
  out.push_back(
      atLeast(k.code, k.history, "lowest spectrum / target over the band", subject, lo.value, r.low));
  out.back().period = lo.period;
  const Worst hi = highestRatio(f.periods, f.psa[m], f.target, band);
  out.push_back(
      atMost(k.code, k.history, "highest spectrum / target over the band", subject, hi.value, r.high));
  out.back().period = hi.period;
  out.push_back(atMost(k.code, k.history, "most adjacent points below the target", subject,
                       longestRunBelow(f.periods, f.psa[m], f.target, band), r.maxAdjacentBelow));
}

void addDensityRules(std::vector<CodeCheck>& out, const Clauses& k, const SuiteFacts& f,
                     const NuclearRules& r) {
  const std::string rule = "lowest band-averaged PSD / target PSD over " + decimalText(r.psdLow) + " - " +
                           decimalText(r.psdHigh) + " Hz";
  if (f.targetPsd.empty()) {
    out.push_back(skipped(k.code, k.density, rule, r.psdFloor));
    return;
  }
  const Band band{r.psdLow, r.psdHigh};
  for (size_t m = 0; m < f.psd.size(); ++m) {
    const Worst w = lowestRatio(f.psdFrequencies, f.psd[m], f.targetPsd, band);
    out.push_back(atLeast(k.code, k.density, rule, motionSubject(m), w.value, r.psdFloor));
    out.back().frequency = w.period;
  }
}

void addCorrelationRules(std::vector<CodeCheck>& out, const Clauses& k, const SuiteFacts& f,
                         const NuclearRules& r) {
  const char* rule = "|correlation coefficient| of two components at most the maximum";
  if (f.correlations.empty()) {
    out.push_back(skipped(k.code, k.independent, rule, r.maxCorrelation));
    return;
  }
  for (const Correlation& c : f.correlations)
    out.push_back(atMost(k.code, k.independent, rule,
                         "motions " + std::to_string(c.first) + " and " + std::to_string(c.second),
                         std::fabs(c.coefficient), r.maxCorrelation));
}

std::vector<CodeCheck> nuclearChecks(const Clauses& k, const SuiteFacts& f, const NuclearRules& r) {
  requireFacts(f, r, k.code);
  const double nyquist = 0.5 / f.dt;
  const double freqHigh = std::min(r.freqHigh, nyquist);
  const Judged judged = judgedSpectra(f);
  std::vector<CodeCheck> out;
  out.push_back(atLeast(k.code, k.history, "Nyquist frequency (Hz) at least the minimum", "suite", nyquist,
                        r.minNyquist));
  out.push_back(atLeast(
      k.code, k.history,
      "spectrum points per decade over " + decimalText(r.freqLow) + " Hz - " + decimalText(freqHigh) + " Hz",
      "suite", pointsPerDecade(judged.periods, r.freqLow, freqHigh), r.perDecade));
  const Band band{1.0 / freqHigh, 1.0 / r.freqLow};
  for (size_t m = 0; m < f.psa.size(); ++m) {
    out.push_back(atLeast(k.code, k.history, "total duration (s) at least the minimum", motionSubject(m),
                          f.duration[m], r.minDuration));
    out.push_back(atLeast(k.code, k.history, "strong-motion duration, 5-75 % Arias (s), at least the minimum",
                          motionSubject(m), f.strongDuration[m], r.minStrongDuration));
    addSpectrumRules(out, k, judged, r, m, band);
  }
  addDensityRules(out, k, f, r);
  addCorrelationRules(out, k, f, r);
  return out;
}

}  // namespace

NuclearRules srpRules() { return NuclearRules{}; }

std::vector<double> nuclearGrid(const NuclearRules& r, double dt) {
  // logSpacedPeriods spaces any positive range evenly in log.
  const std::vector<double> frequencies =
      analysis::logSpacedPeriods(r.freqLow, std::min(r.freqHigh, 0.5 / dt), r.perDecade);
  std::vector<double> periods;
  periods.reserve(frequencies.size());
  for (auto f = frequencies.rbegin(); f != frequencies.rend(); ++f) periods.push_back(1.0 / *f);
  return periods;
}

NuclearRules asce4Rules() {
  NuclearRules r;
  r.maxCorrelation = 0.3;
  return r;
}

std::vector<CodeCheck> srpChecks(const SuiteFacts& facts, const NuclearRules& rules) {
  return nuclearChecks(kSrp, facts, rules);
}

std::vector<CodeCheck> asce4Checks(const SuiteFacts& facts, const NuclearRules& rules) {
  return nuclearChecks(kAsce4, facts, rules);
}

}  // namespace reportdata
