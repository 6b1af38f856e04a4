// The figures the design codes' rules share: the worst ratio of a spectrum to
// its target over a band, the longest run of points below it, the density of
// a grid of spectrum points, and a check built from a figure and its limit.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "reportdata/acceptance.h"
#include "reportdata/code_checks.h"

namespace reportdata {

struct Worst {
  double value = 0.0;  // NaN when the band holds no point or a ratio is undefined
  double period = 0.0;
};

// The lowest and the highest achieved / target over the periods within the
// band; a NaN ratio (zero over zero) is the worst of all.
Worst lowestRatio(std::span<const double> periods, std::span<const double> achieved,
                  std::span<const double> target, const Band& band);
Worst highestRatio(std::span<const double> periods, std::span<const double> achieved,
                   std::span<const double> target, const Band& band);

// The most points of the band in a row at which achieved < target.
int longestRunBelow(std::span<const double> periods, std::span<const double> achieved,
                    std::span<const double> target, const Band& band);

// The fewest points per decade anywhere in [freqLow, freqHigh] (Hz) of the
// grid's frequencies 1 / period: 1 / log10 of the widest ratio between
// neighbours, the band's ends counting as neighbours. 0 when the band holds
// no point; infinite when the band is a single frequency on the grid.
double pointsPerDecade(std::span<const double> periods, double freqLow, double freqHigh);

// The band [lo, hi] (s), which must lie within the periods' range and hold
// one of them; otherwise std::invalid_argument naming `what`.
Band ruleBand(double lo, double hi, std::span<const double> periods, const std::string& what);

// A check that passes when value >= limit (atLeast) or value <= limit
// (atMost), within a relative 1e-9 of the limit: a suite of three records
// each at 0.9 of the target has a mean of 0.8999999999999999, and rounding
// must not decide a rule. A NaN value fails.
CodeCheck atLeast(std::string code, std::string clause, std::string rule, std::string subject, double value,
                  double limit);
CodeCheck atMost(std::string code, std::string clause, std::string rule, std::string subject, double value,
                 double limit);
// A rule the suite cannot be judged by (it lacks the facts).
CodeCheck skipped(std::string code, std::string clause, std::string rule, double limit);

// Shortest decimal text that reads back as `value`.
std::string decimalText(double value);

std::string motionSubject(size_t index);  // index from 0: "motion K"
std::string pairSubject(size_t index);    // index from 0: "pair K"

// std::invalid_argument("<code>: <what>") unless `holds`.
void require(bool holds, const std::string& code, const std::string& what);

}  // namespace reportdata
