// Pair matching, the direct step in RotD100: one linear system for the
// wavelets of both components, on the pair's own largest rotated peaks.
//
// At a matched oscillator i the pair's RotD100 is the peak of the rotated
// response x1(t) cos(th) + x2(t) sin(th), at angle th_i and time t_i. The
// oscillator is linear, so wavelet j added to H1 with amplitude a_j and to
// H2 with b_j changes that response at t_i by
//   cos(th_i) sum_j a_j r_ij + sin(th_i) sum_j b_j r_ij,
// r_ij the response at t_i to wavelet j as one component receives it
// (peak_sensitivity.h, less the drift removal that follows the step;
// Lilhanand and Tseng 1988, Al Atik and Abrahamson 2010). Each wavelet is
// added along its own peak's direction, a_j = cos(th_j) c_j and
// b_j = sin(th_j) c_j: for one peak that is the least-norm split of the
// change, shared by the components in the ratio cos^2 : sin^2 of their
// responses at the peak, so the stronger one takes the larger part. The
// system in c is then the single component's with r_ij cos(th_i - th_j),
// solved damped (dense_solve.h), optionally weighing the energy the step
// adds to both components together. Rows on each component's own peak,
// with no wavelets of their own, keep the components' ratio; rows on a
// component's own ground acceleration, with a short wavelet on that
// component alone, keep its peak acceleration (pairRows).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis/baseline.h"
#include "analysis/rotd.h"
#include "analysis/spectral_matching.h"

namespace analysis {

// The largest rotated peak of one oscillator of a pair: its RotD100, at
// `angle` (deg, from H1 towards H2), at `time` (s; may lie after the
// record), where the rotated response has `sign`.
struct RotatedPeak {
  double sd;
  int angle;
  double time;
  int sign;
};

// One row of the system: a rotated peak of an oscillator of the pair, to be
// brought to `target`.
struct PairRow {
  double period, damping, target;
  double weight;  // of the row in the least squares
  RotatedPeak peak;
  bool ground = false;  // |acc| of the component along peak.angle (0 or 90) at sample peak.time / dt
};

// Each component's spectrum as a share of the pair's RotD100 at a point, in
// the seed: what keeps the ratio between the components' spectra.
struct ComponentShares {
  double h1, h2;
};

// Weight of a component's own peak against RotD100's, at the start: enough
// to keep the components' ratio about as matching them by components keeps
// it (bench/README.md), little enough that RotD100 still converges;
// pair_matching.cpp lowers it where the match stalls.
inline constexpr double kShareWeight = 0.3;

// Each component's peak acceleration to hold (> 0), or 0: not held.
struct ComponentPgas {
  double h1 = 0.0, h2 = 0.0;
};

// The rows of a step (`spectra` the pair's rotdSpectrum at each point's
// period and damping, in the points' order): first the largest rotated
// peak of each point, to the point's target; then each component's own
// peak (0 and 90 deg) where it is not that one, to the target times the
// component's share, weighed `shareWeight`; then, for a component with a pga, the peaks of its
// ground acceleration that stray from it (match_constraints.h), to it.
// Held alone, RotD100 would be met by the component along its angle, and
// the ratio of the components' spectra would follow wherever the angle
// lies; the short wavelets of its largest peaks lower the component's PGA.
std::vector<PairRow> pairRows(const ComponentRecord& h1, const ComponentRecord& h2,
                              std::span<const MatchPoint> points, std::span<const RotDPoint> spectra,
                              std::span<const ComponentShares> shares, const ComponentPgas& pga,
                              double shareWeight);

// For each row of `tops` (pairRows' first rows, one a point) whose largest
// rotated peak lies above its target by more than half the `tolerance`, the
// `count` largest other peaks of the response rotated to that peak's angle
// above that, largest first (competing_peak.h), each a row to the point's
// target. A heavily damped oscillator's rotated response has several peaks
// within a few per cent of its largest, so lowering that one lets the next
// take its place; placed among the first `held` rows of rotd100Step, each
// gets a wavelet of its own and all are lowered at once.
std::vector<PairRow> competingRows(const ComponentRecord& h1, const ComponentRecord& h2,
                                   std::span<const PairRow> tops, double tolerance, size_t count);

// The two components' steps (unit of the records, before the drift removal
// that follows) that the linearised system asks for to bring every row's
// peak to its target: the wavelet of each of the first `held` rows added
// along the row's angle and across it, and that of each ground row along
// its component. energyWeight > 0 also weighs the energy added (of the
// wavelets of the first `held` rows), relative to the pair's.
struct PairStep {
  std::vector<double> h1, h2;
};
// A row on the components' correlation coefficient (whole record,
// correlation.h), linearised in every unknown: brought to `target`,
// weighed `weight` (the peak rows' misfits are relative, so a weight of 1
// sets a misfit of 0.05 in the coefficient beside one of 5 % in a peak).
struct CorrelationRow {
  double target, weight;
};
PairStep rotd100Step(const ComponentRecord& h1, const ComponentRecord& h2, std::span<const PairRow> rows,
                     size_t held, const DriftRemoval& drift, double energyWeight,
                     const std::optional<CorrelationRow>& correlation = std::nullopt);

}  // namespace analysis
