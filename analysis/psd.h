// One-sided power spectral density of the strong-motion part of a record,
// and its average over a band of relative width, as the US NRC Standard
// Review Plan 3.7.1 (Rev. 4), Appendix A, computes it:
//
//   S0(w) = 2 |F(w)|^2 / (2 pi TD),  F(w) = dt sum_j a_j exp(-i w t_j),
//
// over the TD seconds of the strong-motion part; S0 is a density per unit
// circular frequency (rad/s), given at frequencies in Hz, so that its integral
// over w from 0 to the Nyquist frequency is the mean square of the part. For
// a record in cm/s2 it is in cm2/s3.
#pragma once

#include <span>
#include <vector>

namespace analysis {

struct Psd {
  std::vector<double> frequency;  // Hz: k df
  std::vector<double> density;    // at each frequency, unit of acc squared times s
};

// The samples whose times i dt lie in [start, end] (s from the first sample):
// at least two. Throws std::invalid_argument for dt <= 0, an empty or
// reversed window, or fewer than two samples in it.
std::span<const double> strongMotionPart(std::span<const double> acc, double dt, double start, double end);

// S0 at k df from amplitude[k] = |F(k df)|, k = 0, 1, ..., the transform of
// the part (zeros appended to it change df, not the density), and TD, the
// part's own duration (its samples times dt). Throws std::invalid_argument
// for df <= 0 or duration <= 0.
Psd onesidedPsd(std::span<const double> amplitude, double df, double duration);

// The arithmetic mean of the density over the frequencies within
// [c (1 - halfWidth), c (1 + halfWidth)] for each centre c (Hz, > 0); where
// no frequency of the transform falls in that band, the density interpolated
// linearly at c. Appendix A averages over +-20 % (halfWidth 0.2).
std::vector<double> bandAveraged(const Psd& psd, std::span<const double> centres, double halfWidth);

}  // namespace analysis
