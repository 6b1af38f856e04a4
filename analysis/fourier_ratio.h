// How a change of a record alters its Fourier amplitude spectrum: the ratio
// of the changed record's smoothed amplitude to the reference's, inside a
// band of periods and outside it.
#pragma once

#include <span>
#include <vector>

#include "analysis/fourier.h"

namespace analysis {

// The mean of the amplitude over the bins whose frequency lies within a
// third of an octave about each bin's, [f / 2^(1/6), f * 2^(1/6)], for
// every bin but 0 Hz (which keeps its own value); the window is cut at the
// Nyquist frequency.
std::vector<double> smoothThirdOctave(const AmplitudeSpectrum& s);

struct RatioSpread {
  double min, max;  // smallest and largest ratio
  double rmsLn;     // root mean square of ln(ratio), each bin weighed by df / f (evenly in log frequency)
};

struct FourierRatio {
  RatioSpread band;     // bins from 1 / bandHi to 1 / bandLo
  RatioSpread outside;  // the other bins from 1 / (record length) to the Nyquist frequency
};

// smoothThirdOctave(|X| of changed) / smoothThirdOctave(|X| of reference), at
// every bin, both records padded alike to at least 4 times their length (and
// further where needed for a few bins inside the band and above it).
// Throws std::invalid_argument for records of different lengths or empty, a
// reference of zeros, dt <= 0, or a band not within 2 dt < bandLo < bandHi
// (periods, s).
FourierRatio fourierAmplitudeRatio(std::span<const double> changed, std::span<const double> reference,
                                   double dt, double bandLo, double bandHi);

}  // namespace analysis
