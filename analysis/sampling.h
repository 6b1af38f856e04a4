// The periods a record sampled every dt can carry: none shorter than the
// Nyquist period 2 dt (Shannon 1949, "Communication in the presence of
// noise"), and an oscillation is resolved well enough for its response to be
// matched only from four samples a cycle, 4 dt (half the Nyquist frequency).
#pragma once

namespace analysis {

inline constexpr double kSamplesPerNyquistPeriod = 2.0;
inline constexpr double kSamplesPerResolvedPeriod = 4.0;

inline double nyquistPeriod(double dt) { return kSamplesPerNyquistPeriod * dt; }
inline double shortestResolvedPeriod(double dt) { return kSamplesPerResolvedPeriod * dt; }

}  // namespace analysis
