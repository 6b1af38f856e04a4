#include "analysis/rotd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "analysis/measures.h"
#include "analysis/peak_responses.h"
#include "kernels/dispatch.h"
#include "kernels/pair_lanes.h"

namespace analysis {
namespace {

// cos t and sin t of every angle of rotation; exact at 0 and 90 deg, so that
// those rotations reproduce the components themselves.
struct AngleTable {
  double c[kRotationAngles], s[kRotationAngles];
};

const AngleTable& angleTable() {
  static const AngleTable table = [] {
    AngleTable t{};
    for (size_t a = 0; a < kRotationAngles; ++a) {
      const double rad = static_cast<double>(a) * std::numbers::pi / 180.0;
      t.c[a] = std::cos(rad);
      t.s[a] = std::sin(rad);
    }
    t.c[0] = 1.0, t.s[0] = 0.0;
    t.c[90] = 0.0, t.s[90] = 1.0;
    return t;
  }();
  return table;
}

// The scalar instantiation of the kernels' filter, for points at hand.
struct PointsTag {};

kernels::RotatedDetail detailOf(RotDPeaks sought) {
  switch (sought) {
    case RotDPeaks::exactRotD100:
      return kernels::RotatedDetail::largestBetweenSubSteps;
    case RotDPeaks::atSubStepEnds:
      return kernels::RotatedDetail::subStepEnds;
    case RotDPeaks::exact:
      break;
  }
  return kernels::RotatedDetail::betweenSubSteps;
}

// The rotated peaks of one oscillator per period, in the order of the
// periods; grouped for the lanes as peakResponses groups them.
std::vector<double> rotatedResponsePeaks(const ComponentRecord& h1, const ComponentRecord& h2,
                                         std::span<const kernels::Oscillator> loops, RotDPeaks sought) {
  const auto [order, grouped] = groupForLanes(loops);
  const auto n = static_cast<int64_t>(h1.acc.size());
  const AngleTable& t = angleTable();
  std::vector<double> peaks(loops.size() * kRotationAngles, 0.0);
  kernels::rotatedPeaks({h1.acc.data(), n, kernels::RecordEnd::dropsToZero},
                        {h2.acc.data(), n, kernels::RecordEnd::dropsToZero}, grouped, t.c, t.s, peaks,
                        detailOf(sought));
  std::vector<double> out(peaks.size());
  for (size_t j = 0; j < order.size(); ++j)
    std::copy_n(peaks.begin() + static_cast<std::ptrdiff_t>(j * kRotationAngles), kRotationAngles,
                out.begin() + static_cast<std::ptrdiff_t>(order[j] * kRotationAngles));
  return out;
}

}  // namespace

std::array<double, kRotationAngles> peaksAtAngles(std::span<const double> x1, std::span<const double> x2) {
  std::array<double, kRotationAngles> peaks{};
  const AngleTable& t = angleTable();
  kernels::rotatedPeaksOfPoints<PointsTag, 2>({t.c, t.s, kRotationAngles}, x1.data(), x2.data(),
                                              std::min(x1.size(), x2.size()), peaks.data());
  return peaks;
}

RotatedPeaks reduceOverAngles(const std::array<double, kRotationAngles>& peaks) {
  const auto top = std::ranges::max_element(peaks);  // first of equals
  // The two middle values: the upper one in place, the lower the largest
  // of the values before it.
  std::array<double, kRotationAngles> order = peaks;
  constexpr auto kMid = static_cast<std::ptrdiff_t>(kRotationAngles / 2);
  std::nth_element(order.begin(), order.begin() + kMid, order.end());
  const double lower = *std::max_element(order.begin(), order.begin() + kMid);
  return {0.5 * (lower + order[kRotationAngles / 2]), *top, static_cast<int>(top - peaks.begin())};
}

std::vector<RotDPoint> rotdSpectrum(const ComponentRecord& h1, const ComponentRecord& h2,
                                    std::span<const double> periods, double damping, RotDPeaks sought) {
  requireSameSampling(h1, h2);
  const auto samples = static_cast<int64_t>(h1.acc.size());
  // Every argument is checked before anything runs.
  std::vector<kernels::Oscillator> loops;
  loops.reserve(periods.size());
  for (double period : periods) loops.push_back(oscillatorTimeLoop(samples, h1.dt, period, damping));
  std::vector<double> rotated(periods.size() * kRotationAngles, 0.0);
  if (samples > 0) rotated = rotatedResponsePeaks(h1, h2, loops, sought);
  std::vector<RotDPoint> out;
  out.reserve(periods.size());
  for (size_t j = 0; j < periods.size(); ++j) {
    std::array<double, kRotationAngles> peaks;
    std::copy_n(rotated.begin() + static_cast<std::ptrdiff_t>(j * kRotationAngles), kRotationAngles,
                peaks.begin());
    const RotatedPeaks r = reduceOverAngles(peaks);
    out.push_back(
        {periods[j], r.rotd50, r.rotd100, r.angle100, peaks[0], peaks[90], std::sqrt(peaks[0] * peaks[90])});
  }
  return out;
}

RotatedGroundPeaks rotatedGroundPeaks(const ComponentRecord& h1, const ComponentRecord& h2) {
  requireSameSampling(h1, h2);
  const std::vector<double> v1 = integrateTrapezoid(h1.acc, h1.dt);
  const std::vector<double> v2 = integrateTrapezoid(h2.acc, h2.dt);
  return {reduceOverAngles(peaksAtAngles(h1.acc, h2.acc)), reduceOverAngles(peaksAtAngles(v1, v2))};
}

}  // namespace analysis
