#include "reportdata/damping_spectra.h"

#include "reportdata/suite_spectra.h"

namespace reportdata {

std::vector<DampedSpectra> otherDampingSpectra(const deckinspection::LoadedDeck& deck,
                                               const std::vector<std::span<const double>>& motions,
                                               std::span<const double> periods) {
  const groundsim::MotionProblem& p = *deck.problem;
  std::vector<DampedSpectra> out;
  for (int k = 2; k <= p.ndamp; ++k) {
    DampedSpectra d;
    d.damping = p.damp(k);
    for (std::span<const double> motion : motions)
      d.motions.push_back(psaSpectrum(motion, p.dt, periods, d.damping));
    d.mean = meanSpectrum(d.motions, periods.size());
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace reportdata
