#include "reportdata/record_flags.h"

#include <algorithm>
#include <cmath>

namespace reportdata {

bool hasLonePeak(std::span<const double> acc) {
  if (acc.size() < 2) return false;
  size_t peak = 0;
  for (size_t i = 1; i < acc.size(); ++i)
    if (std::fabs(acc[i]) > std::fabs(acc[peak])) peak = i;
  const double before = peak > 0 ? std::fabs(acc[peak - 1]) : 0.0;
  const double after = peak + 1 < acc.size() ? std::fabs(acc[peak + 1]) : 0.0;
  return std::fabs(acc[peak]) > 2.0 * std::max(before, after);
}

bool endsWithVelocity(const analysis::RecordMeasures& m) {
  return std::fabs(m.vEnd) > kEndVelocityFraction * m.pgv;
}

bool hasDisplacementDrift(const analysis::RecordMeasures& m) {
  return std::fabs(m.dEnd) > kDriftEndCm || m.pgd > kDriftPeakCm;
}

}  // namespace reportdata
