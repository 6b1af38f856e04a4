// Orientation-independent measures of a pair of horizontal components, after
// Boore, D. M., 2010, "Orientation-independent, nongeometric-mean measures
// of seismic intensity from two horizontal components of motion", BSSA
// 100(4), 1830-1835: the pair is rotated by every angle 0-179 deg in 1 deg
// steps, the peak of each rotated motion taken, and RotD50 is the median of
// those peaks over the angles, RotD100 their largest.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "analysis/component_pair.h"

namespace analysis {

// Angles of rotation: 0, 1, ..., 179 deg.
inline constexpr size_t kRotationAngles = 180;

// The peak of |x1[i] cos t + x2[i] sin t| over i, for every angle t of
// rotation, in degrees from H1 towards H2. At 0 and 90 deg the peaks are
// those of |x1| and |x2| exactly. x1 and x2 are of one size.
std::array<double, kRotationAngles> peaksAtAngles(std::span<const double> x1, std::span<const double> x2);

// The peaks over the angles reduced as Boore (2010) does: RotD50 is their
// median (the mean of the 90th and 91st smallest of the 180), RotD100 the
// largest, at angle100 (deg; the smallest such angle on a tie).
struct RotatedPeaks {
  double rotd50, rotd100;
  int angle100;
};
RotatedPeaks reduceOverAngles(const std::array<double, kRotationAngles>& peaks);

// One period of a pair's spectra. Every value is a relative displacement
// (the unit of acc times s^2), as SpectrumPoint::sd; the pseudo-spectral
// acceleration of each is w^2 times it, w = 2 pi / period.
struct RotDPoint {
  double period;
  double rotd50, rotd100;
  int angle100;          // angle of RotD100, deg from H1 towards H2
  double h1, h2;         // each component's own peak: responseSpectrum's sd
  double geometricMean;  // sqrt(h1 h2)
};

// What rotdSpectrum seeks: the exact peaks at every angle (the default);
// the exact RotD100 and its angle, every angle's peak (hence RotD50, h1 and
// h2) only as far as it may raise RotD100, at a fraction of the crest
// search; or the peaks at the sub-steps' ends alone,
// each at most 1 - cos(pi / 20) (1.2 %) below the exact one (crest.h), for
// work that is judged by an exact measure afterwards.
enum class RotDPeaks { exact, exactRotD100, atSubStepEnds };

// RotD50 and RotD100 spectra of the pair, one point per period in the order
// given. The rotated oscillator's response is the same rotation of the two
// components' responses (the oscillator is linear), so each period costs
// the two components' response histories: the recurrence, sub-steps and
// free vibration after the record of responseSpectrum, whose peaks are
// sought at every sub-step and, but at atSubStepEnds, between them. Hence
// at 0 and 90 deg the peaks, and h1 and h2, are those of responseSpectrum
// bit for bit, and at any angle they are the rotated record's
// responseSpectrum up to rounding (RotDPeaks::exact). Throws
// std::invalid_argument for components sampled differently (see
// requireSameSampling) and as responseSpectrum.
std::vector<RotDPoint> rotdSpectrum(const ComponentRecord& h1, const ComponentRecord& h2,
                                    std::span<const double> periods, double damping,
                                    RotDPeaks sought = RotDPeaks::exact);

// Rotated peak ground acceleration and velocity: the reduction over angles of
// the two accelerations and of the two velocities (trapezoid rule from rest,
// as measureRecord), both at the samples. The acceleration runs linearly
// between samples, so its rotated peaks lie at samples.
struct RotatedGroundPeaks {
  RotatedPeaks pga, pgv;
};
RotatedGroundPeaks rotatedGroundPeaks(const ComponentRecord& h1, const ComponentRecord& h2);

}  // namespace analysis
