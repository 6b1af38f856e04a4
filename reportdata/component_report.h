// What a report shows of each pair (or triplet) of components: the pair's
// RotD50 and RotD100 spectra, the angle of RotD100 at the structure's period,
// and the correlation of every two components.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis/correlation.h"
#include "reportdata/acceptance.h"
#include "reportdata/component_groups.h"

namespace reportdata {

struct PairReport {
  ComponentGroup group;
  std::vector<double> rotd50, rotd100;                             // PSA, g, at the report's periods
  analysis::ComponentCorrelation correlation;                      // H1 with H2
  std::optional<analysis::ComponentCorrelation> h1WithV, h2WithV;  // triplets only
  std::optional<int> angleAtT1;                                    // deg from H1 towards H2 of RotD100 at T1
  std::optional<RatioStats> rotd100Ratio;  // RotD100 / target over the band; none without a target
};

// The pair of `group`, whose motions are acc[group.h1] ... sampled at dt (s)
// and given in cm/s2; spectra at `periods` and `damping`, the angle at `t1`
// when given. Throws std::invalid_argument naming what differs when the
// components are not sampled alike (analysis::requireSameSampling), and as
// analysis::componentCorrelation for a constant component.
PairReport pairReport(const ComponentGroup& group, std::span<const std::span<const double>> acc, double dt,
                      std::span<const double> periods, double damping, std::optional<double> t1);

}  // namespace reportdata
