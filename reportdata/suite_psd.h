// The band-averaged power spectral density of each motion's strong-motion
// part (5-75 % of its Arias intensity) beside a target density, as the
// density check of the US NRC Standard Review Plan 3.7.1 (Rev. 4),
// Appendix A, reads them.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "analysis/measures.h"

namespace reportdata {

struct SuitePsd {
  std::vector<double> frequencies;           // Hz, ascending
  std::vector<double> target;                // cm2/s3; empty without a target density
  std::vector<std::vector<double>> motions;  // cm2/s3, one per motion, at `frequencies`
};

// Points per decade of the frequencies the densities are given at.
constexpr int kPsdPerDecade = 100;
// Appendix A averages the density over +-20 % of each frequency.
constexpr double kPsdHalfWidth = 0.2;

// kPsdPerDecade log-spaced frequencies over [lo, hi] Hz, hi lowered to the
// Nyquist frequency 1 / (2 dt) when above it.
std::vector<double> psdFrequencies(double lo, double hi, double dt);

// The density of acc (cm/s2, step dt) over [m.d5, m.d75], averaged over
// +-kPsdHalfWidth of each frequency.
std::vector<double> motionPsd(std::span<const double> acc, double dt, const analysis::RecordMeasures& m,
                              std::span<const double> frequencies);

// `target` (cm2/s3 at f Hz) is evaluated at every frequency when given.
SuitePsd suitePsd(const std::vector<std::span<const double>>& motions,
                  const std::vector<analysis::RecordMeasures>& measures, double dt,
                  std::vector<double> frequencies, const std::function<double(double)>& target);

}  // namespace reportdata
