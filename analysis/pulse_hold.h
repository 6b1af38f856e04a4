// Holds a near-fault pulse through spectral matching: the change matching
// makes to the velocity is kept orthogonal to the pulse's wavelet, as the
// classification extracted it from the seed (pulse_indicator.h), and to
// that wavelet's change with period and with gamma, so the wavelet fitted
// to the matched record at the seed's period, gamma and place is the seed's
// (the same amplitude and phase), and, to first order, so is the fit at a
// period and gamma near it: the squared velocity the seed's wavelet removes
// stays stationary in both, so the classification's search (which narrows
// both) stays on it. Held along period alone, a short pulse's extraction
// could move to another gamma (a 0.5 s pulse of bench/pulse_sweep.cpp:
// 1.75 to 2.55, its PGV read 14 % lower). Matching outside a window around
// the pulse's period (pulse_window.h) adds no wavelet at the pulse's own
// periods, but the wavelets just outside still reach into its band, and
// long ones add velocity over it; this takes that share back out.
//
// The hold is first order: it keeps the seed's wavelet a stationary point of
// the fit, not the largest. Where another wavelet removes nearly as much
// (two fits within 1 % of each other in the seed), matching can raise that
// one past it, and the classification then reads the other wavelet's PGV
// (a 0.5 s pulse on EC8 type 2 ground D: gamma 1.94 to 2.71, PGV 12.8 %
// lower). alsoHolding() holds that wavelet too, so its fit stays the seed's,
// below the seed's own wavelet's.
//
// A pulse-like set is built with a known pulse (gmtool pulse-like's
// pulse.toml): held from it, the pulse is the wavelet of its family fitted
// near it in the seed (fitPulseNear), and the result's pulse is measured
// the same way, not by the classification, whose largest wavelet can be a
// wave of the background (a 0.5 s pulse on a narrow-band site: a 2.77 s
// wave, indicator 0.001, so nothing was held).
#pragma once

#include <cstddef>
#include <optional>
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
  // The given pulse's: the wavelet of its family fitted near `given` in the
  // seed (fitPulseNear), for a given wavelet within the record
  // (waveletWithin); the result's pulse is measured near `given` too.
  PulseHold(std::span<const double> seed, double dt, const PulseWavelet& given);

  bool holds() const { return !accelerations_.empty(); }
  // The seed's pulse, as the classification extracted it.
  const PulseWavelet& wavelet() const { return wavelet_; }
  double pulsePgv() const { return pulsePgv_; }
  // Held from a given pulse.
  bool fromGiven() const { return given_.has_value(); }

  // The pulse of a record (acc, the seed's length and step) as this hold
  // measures it: fitted near the given pulse, or extracted by the
  // classification.
  PulseClassification measure(std::span<const double> acc) const;

  // Held from a given pulse: the hold of the wavelet the classification
  // extracts from the seed in place of the given's fit, measured and
  // judged as this one is (near the given pulse, against the seed's fit
  // there), where that wavelet is near the given one (nearGiven) and not
  // the same; none otherwise. The two are fits of one pulse that differ by
  // the background's share, and matching held at one can converge where
  // held at the other it does not.
  std::optional<PulseHold> extractedInstead() const;

  // The same hold along the wavelet and its change with period only (the
  // weaker hold, leaving matching more room).
  PulseHold alongPeriodOnly() const;

  // The same hold, and w held as the seed's wavelet is (along as many of
  // its shapes), so the fit of w stays the seed's. Nothing held stays so.
  PulseHold alsoHolding(const PulseWavelet& w) const;

  // acc with the combination of the hold's accelerations removed whose
  // velocity (trapezoid rule) cancels acc's change from the seed along
  // every shape held. Each acceleration is brought to rest (removeDrift)
  // first, so a record at rest stays at rest. acc unchanged when nothing is
  // held; throws std::invalid_argument for a record of another length.
  std::vector<double> apply(std::span<const double> acc) const;

 private:
  // Appends w's shapes, the first shapesEach_ of them.
  void holdAlong(const PulseWavelet& w);

  // Holds the seed's pulse c, when it has one.
  void holdSeeds(const PulseClassification& c);

  double dt_ = 0.0;
  std::optional<PulseWavelet> given_;
  PulseWavelet wavelet_;
  double pulsePgv_ = 0.0;
  std::vector<double> seedVelocity_;
  std::vector<PulseWavelet> held_;  // the seed's wavelet first
  size_t shapesEach_ = 0;
  // Of each wavelet held: the carriers, their change with period, their
  // change with gamma (two of each, cosine and sine), in that order.
  std::vector<std::vector<double>> shapes_;         // velocity shapes the change is kept orthogonal to
  std::vector<std::vector<double>> accelerations_;  // at rest; removed in the combination solved for
  std::vector<std::vector<double>> velocities_;     // theirs, by the trapezoid rule
};

}  // namespace analysis
