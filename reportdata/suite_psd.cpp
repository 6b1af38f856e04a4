#include "reportdata/suite_psd.h"

#include <algorithm>

#include "analysis/fourier.h"
#include "analysis/psd.h"
#include "analysis/spectrum.h"

namespace reportdata {

std::vector<double> psdFrequencies(double lo, double hi, double dt) {
  // logSpacedPeriods spaces any positive range evenly in log.
  return analysis::logSpacedPeriods(lo, std::min(hi, 0.5 / dt), kPsdPerDecade);
}

std::vector<double> motionPsd(std::span<const double> acc, double dt, const analysis::RecordMeasures& m,
                              std::span<const double> frequencies) {
  const std::span<const double> part = analysis::strongMotionPart(acc, dt, m.d5, m.d75);
  const analysis::AmplitudeSpectrum f = analysis::fourierAmplitude(part, dt);
  const analysis::Psd psd = analysis::onesidedPsd(f.amplitude, f.df, static_cast<double>(part.size()) * dt);
  return analysis::bandAveraged(psd, frequencies, kPsdHalfWidth);
}

SuitePsd suitePsd(const std::vector<std::span<const double>>& motions,
                  const std::vector<analysis::RecordMeasures>& measures, double dt,
                  std::vector<double> frequencies, const std::function<double(double)>& target) {
  SuitePsd s;
  s.frequencies = std::move(frequencies);
  if (target)
    for (double f : s.frequencies) s.target.push_back(target(f));
  for (size_t m = 0; m < motions.size(); ++m)
    s.motions.push_back(motionPsd(motions[m], dt, measures[m], s.frequencies));
  return s;
}

}  // namespace reportdata
