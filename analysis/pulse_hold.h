// Holds a near-fault pulse through spectral matching: the change matching
// makes to the velocity is kept orthogonal to the pulse's wavelet, as the
// classification extracted it from the seed (pulse_indicator.h), and to
// that wavelet's change with period, so the wavelet fitted to the matched
// record at the seed's period, gamma and place is the seed's (the same
// amplitude and phase), and, to first order, so is the fit at a period
// near it. Matching outside a window around the pulse's period (pulse_window.h)
// adds no wavelet at the pulse's own periods, but the wavelets just outside
// still reach into its band, and long ones add velocity over it; this takes
// that share back out.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "analysis/pulse_indicator.h"

namespace analysis {

class PulseHold {
 public:
  // The pulse of the seed's velocity (acc integrated by the trapezoid
  // rule), for records of the seed's length at dt. A seed without a pulse
  // holds nothing.
  PulseHold(std::span<const double> seed, double dt);

  bool holds() const { return !accelerations_.empty(); }
  const PulseWavelet& wavelet() const { return wavelet_; }

  // acc with the combination of the hold's accelerations removed whose
  // velocity (trapezoid rule) cancels acc's change from the seed along
  // every shape held. Each acceleration is brought to rest (removeDrift)
  // first, so a record at rest stays at rest. acc unchanged when nothing is
  // held; throws std::invalid_argument for a record of another length.
  std::vector<double> apply(std::span<const double> acc) const;

 private:
  void hold(const PulseWavelet& w);

  double dt_ = 0.0;
  PulseWavelet wavelet_;
  std::vector<double> seedVelocity_;
  std::vector<std::vector<double>> shapes_;         // velocity shapes the change is kept orthogonal to
  std::vector<std::vector<double>> accelerations_;  // at rest; removed in the combination solved for
  std::vector<std::vector<double>> velocities_;     // theirs, by the trapezoid rule
};

}  // namespace analysis
