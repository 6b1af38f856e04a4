// Spectral matching, first part: which peaks a step brings to their targets.
//
// Every point's largest peak; for a point above its target, the next peaks
// that would take the largest one's place (one, or more where asked); in the pass that holds
// neighbours, the responses of the neighbours of a point far below its
// target at that point's peak time; and, with a peak ground acceleration,
// the peaks of the record itself above it, or its largest if that is below.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "analysis/oscillator.h"
#include "analysis/spectral_matching.h"

namespace analysis::matching {

// The peak of every point and the largest |sd / target - 1| over them.
struct Peaks {
  std::vector<OscillatorPeak> at;
  double worst = 0.0;
};

// The peaks of all points of one damping in one run of the lane kernels
// (peak_responses.h: the same peaks as one at a time).
Peaks findPeaks(std::span<const double> acc, double dt, std::span<const MatchPoint> points);

// One peak to bring to its target: the largest of an oscillator, or one
// that would take its place once the largest is lowered.
//
// sd is the exact response's peak (the spectrum's, crest between sub-steps
// included); time, where the step's row and wavelet are placed, is the end
// of the sub-step nearest to it (that of a ground peak: its sample). Only
// the step's linearisation is read at that time: the misfit the step closes,
// the verdict and the extremes reported are always the exact spectrum's.
struct Constraint {
  double period, damping, target;
  double time;  // s; within the record or after it
  int sign;
  double sd;            // |peak| now
  bool ground = false;  // a peak of the ground acceleration itself, at sample time / dt
};

// What a pass asks of the constraints besides the points' own peaks.
struct ConstraintRules {
  double tolerance;     // |sd / target - 1| allowed
  double pga;           // > 0: |acc| is held near it, from above and below; 0: none
  double pgaMargin;     // share of pga |acc| is held within
  bool holdNeighbours;  // hold the neighbours of points far below their targets
  // Competing peaks of a point above its target that get rows of their own,
  // the largest first (MatchSettings::competingPeaks).
  size_t competingPeaks = 1;
};

// Every constraint of one step, the points' own peaks first, in the order
// of `points`.
std::vector<Constraint> constraintsOf(std::span<const double> acc, double dt,
                                      std::span<const MatchPoint> points, const Peaks& peaks,
                                      const ConstraintRules& rules);

// Peaks of the ground acceleration are held by default within this share
// of the peak asked for, and at most this many are adjusted per step.
inline constexpr double kPgaMargin = kPgaHoldMargin;
inline constexpr size_t kMaxGroundPeaks = 20;

// The constraints that hold the record's peak acceleration near `pga` (> 0),
// appended to `c`: its local peaks of |acc| more than `margin` (a share of
// pga) above it, largest first, at most kMaxGroundPeaks, or else its
// largest if that lies more than `margin` below, each on the oscillator of the points' shortest
// period (its wavelet's crest on the sample).
void addGroundPeaks(std::vector<Constraint>& c, std::span<const double> acc, double dt,
                    std::span<const MatchPoint> points, double pga, double margin = kPgaMargin);

// The points a checked match solves on: the points given, then each point
// found outside the tolerance between them, in the order found. A point
// joins once: joining again would give the system a second, equal row and
// column. (A point on the oscillator of a given point joins like any other.)
class SolvedPoints {
 public:
  explicit SolvedPoints(std::span<const MatchPoint> points)
      : points_(points.begin(), points.end()), given_(points.size()) {}

  // Joins those of `found` whose oscillator has not joined before; returns
  // how many joined.
  size_t join(std::span<const MatchPoint> found);

  std::span<const MatchPoint> points() const { return points_; }

 private:
  std::vector<MatchPoint> points_;
  size_t given_;  // points_[given_..] are the points joined
};

}  // namespace analysis::matching
