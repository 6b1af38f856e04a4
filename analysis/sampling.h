// What a record sampled every dt can carry: no period shorter than the
// Nyquist period 2 dt (Shannon 1949, "Communication in the presence of
// noise"), an oscillation resolved well enough for its response to be
// matched only from four samples a cycle, 4 dt (half the Nyquist frequency),
// and nothing of its duration past its last sample.
#pragma once

namespace analysis {

inline constexpr double kSamplesPerNyquistPeriod = 2.0;
inline constexpr double kSamplesPerResolvedPeriod = 4.0;

inline double nyquistPeriod(double dt) { return kSamplesPerNyquistPeriod * dt; }
inline double shortestResolvedPeriod(double dt) { return kSamplesPerResolvedPeriod * dt; }

// No ground-motion record is sampled as coarsely as this, s: such a time step
// was meant in milliseconds.
inline constexpr double kStepThatMeantMilliseconds = 1.0;

// A record falling short of its duration by less than this share of a step
// does so by the duration's decimal rounding, not by a cut.
inline constexpr double kDurationRoundingSteps = 1e-3;

// The time of the last of `samples` samples from time 0, s. The count is
// taken to double first: a duration beyond groundsim's integer range comes
// back as the most negative int, and one less would overflow.
inline double lastSampleTime(double dt, int samples) { return (static_cast<double>(samples) - 1.0) * dt; }

// The end of `duration` that a record of `samples` samples from time 0 leaves
// out, s; 0 when it falls within the rounding.
inline double durationCut(double duration, double dt, int samples) {
  const double cut = duration - lastSampleTime(dt, samples);
  return cut > kDurationRoundingSteps * dt ? cut : 0.0;
}

}  // namespace analysis
