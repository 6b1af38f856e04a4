#include "reportdata/suite_facts.h"

namespace reportdata {
namespace {

Correlation correlation(size_t a, size_t b, double coefficient) {
  return {static_cast<int>(a) + 1, static_cast<int>(b) + 1, coefficient};
}

void addCorrelations(SuiteFacts& f, const PairReport& p) {
  const ComponentGroup& g = p.group;
  f.correlations.push_back(correlation(g.h1, g.h2, p.correlation.whole));
  if (g.v && p.h1WithV && p.h2WithV) {
    f.correlations.push_back(correlation(g.h1, *g.v, p.h1WithV->whole));
    f.correlations.push_back(correlation(g.h2, *g.v, p.h2WithV->whole));
  }
}

}  // namespace

SuiteFacts suiteFacts(const ReportData& r) {
  SuiteFacts f;
  f.periods = r.spectra.periods;
  f.target = r.spectra.target;
  f.psa = r.spectra.motions;
  f.dt = r.deck.dt;
  for (const MotionReport& m : r.motions) {
    f.zeroPeriod.push_back(m.pgaG);
    f.duration.push_back(m.acceleration.empty() ? 0.0
                                                : static_cast<double>(m.acceleration.size() - 1) * r.deck.dt);
    f.strongDuration.push_back(m.measures.d5_75);
    if (r.stationaryPart) f.stationaryDuration.push_back(*r.stationaryPart);
  }
  for (const PairReport& p : r.pairs) {
    f.rotd100.push_back(p.rotd100);
    addCorrelations(f, p);
  }
  if (r.psd) {
    f.psdFrequencies = r.psd->frequencies;
    f.targetPsd = r.psd->target;
    f.psd = r.psd->motions;
  }
  return f;
}

}  // namespace reportdata
