#include "reportdata/component_report.h"

#include <numbers>

#include "analysis/rotd.h"
#include "deckinspection/deck_target.h"

namespace reportdata {
namespace {

// As responseSpectrum's psa and suiteSpectra's division by g, so that RotD
// at 0 and 90 deg reads as the components' own spectra, digit for digit.
double psaG(double sd, double period) {
  const double w = 2.0 * std::numbers::pi / period;
  return w * w * sd / deckinspection::kDeckGravity;
}

}  // namespace

PairReport pairReport(const ComponentGroup& group, std::span<const std::span<const double>> acc, double dt,
                      std::span<const double> periods, double damping, std::optional<double> t1) {
  const analysis::ComponentRecord h1{acc[group.h1], dt}, h2{acc[group.h2], dt};
  analysis::requireSameSampling(h1, h2);
  PairReport r{group, {}, {}, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  r.rotd50.reserve(periods.size());
  r.rotd100.reserve(periods.size());
  for (const analysis::RotDPoint& p : analysis::rotdSpectrum(h1, h2, periods, damping)) {
    r.rotd50.push_back(psaG(p.rotd50, p.period));
    r.rotd100.push_back(psaG(p.rotd100, p.period));
  }
  const double gravity = deckinspection::kDeckGravity;
  r.correlation = analysis::componentCorrelation(h1, h2, gravity);
  if (group.v) {
    const analysis::ComponentRecord v{acc[*group.v], dt};
    r.h1WithV = analysis::componentCorrelation(h1, v, gravity);
    r.h2WithV = analysis::componentCorrelation(h2, v, gravity);
  }
  if (t1) {
    const double at[] = {*t1};
    r.angleAtT1 = analysis::rotdSpectrum(h1, h2, at, damping).front().angle100;
  }
  return r;
}

}  // namespace reportdata
