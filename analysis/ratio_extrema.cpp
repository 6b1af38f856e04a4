#include "analysis/ratio_extrema.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/spectrum.h"

namespace analysis {
namespace {

// 1 / golden ratio: the share of a bracket each golden-section round keeps.
constexpr double kKeep = 0.6180339887498949;

// One extremum being narrowed, in log period. `sense` is +1 for a minimum and
// -1 for a maximum, so that sense * ratio is minimised in both cases.
struct Bracket {
  double sense;
  double lo, hi;        // the bracket
  double inner, outer;  // the two interior points, inner < outer
  double innerValue = 0.0, outerValue = 0.0;
  RatioPoint best;  // the most extreme point seen in this bracket
};

std::vector<double> evaluate(const RatioAt& ratioAt, std::span<const double> periods) {
  std::vector<double> ratios = ratioAt(periods);
  if (ratios.size() != periods.size())
    throw std::invalid_argument("the ratio must give one value per period");
  return ratios;
}

void keepIfMoreExtreme(Bracket& bracket, double logPeriod, double ratio) {
  if (bracket.sense * ratio < bracket.sense * bracket.best.ratio) bracket.best = {std::exp(logPeriod), ratio};
}

// Brackets for the local extrema of the scan: interior points no higher (or
// lower) than both neighbours and strictly below (above) one, and each end
// where the ratio falls (rises) towards it.
std::vector<Bracket> bracketsOf(std::span<const double> scan, std::span<const double> ratios) {
  std::vector<Bracket> brackets;
  const size_t n = scan.size();
  for (double sense : {1.0, -1.0}) {
    for (size_t i = 0; i < n; ++i) {
      const double here = sense * ratios[i];
      const bool belowLeft = i == 0 || here <= sense * ratios[i - 1];
      const bool belowRight = i + 1 == n || here <= sense * ratios[i + 1];
      const bool strictly =
          (i > 0 && here < sense * ratios[i - 1]) || (i + 1 < n && here < sense * ratios[i + 1]);
      if (!belowLeft || !belowRight || !strictly) continue;
      Bracket bracket{};
      bracket.sense = sense;
      bracket.lo = std::log(scan[i == 0 ? 0 : i - 1]);
      bracket.hi = std::log(scan[i + 1 == n ? n - 1 : i + 1]);
      bracket.best = {scan[i], ratios[i]};
      brackets.push_back(bracket);
    }
  }
  return brackets;
}

// The periods of every bracket's pending points, evaluated in one batch.
template <typename Pick>
std::vector<double> evaluateEach(const RatioAt& ratioAt, const std::vector<Bracket>& brackets, Pick pick) {
  std::vector<double> periods;
  periods.reserve(brackets.size());
  for (const Bracket& bracket : brackets) periods.push_back(std::exp(pick(bracket)));
  return evaluate(ratioAt, periods);
}

void narrow(const RatioAt& ratioAt, std::vector<Bracket>& brackets) {
  if (brackets.empty()) return;
  for (Bracket& b : brackets) {
    b.inner = b.hi - kKeep * (b.hi - b.lo);
    b.outer = b.lo + kKeep * (b.hi - b.lo);
  }
  const std::vector<double> inner = evaluateEach(ratioAt, brackets, [](const Bracket& b) { return b.inner; });
  const std::vector<double> outer = evaluateEach(ratioAt, brackets, [](const Bracket& b) { return b.outer; });
  for (size_t k = 0; k < brackets.size(); ++k) {
    brackets[k].innerValue = inner[k];
    brackets[k].outerValue = outer[k];
    keepIfMoreExtreme(brackets[k], brackets[k].inner, inner[k]);
    keepIfMoreExtreme(brackets[k], brackets[k].outer, outer[k]);
  }
  // Each round drops the part beyond the worse interior point and places one
  // new point where the golden ratio puts it.
  std::vector<bool> newIsInner(brackets.size());
  for (int round = 0; round < kGoldenRounds; ++round) {
    for (size_t k = 0; k < brackets.size(); ++k) {
      Bracket& b = brackets[k];
      newIsInner[k] = b.sense * b.innerValue < b.sense * b.outerValue;
      if (newIsInner[k]) {
        b.hi = b.outer;
        b.outer = b.inner;
        b.outerValue = b.innerValue;
        b.inner = b.hi - kKeep * (b.hi - b.lo);
      } else {
        b.lo = b.inner;
        b.inner = b.outer;
        b.innerValue = b.outerValue;
        b.outer = b.lo + kKeep * (b.hi - b.lo);
      }
    }
    std::vector<double> periods(brackets.size());
    for (size_t k = 0; k < brackets.size(); ++k)
      periods[k] = std::exp(newIsInner[k] ? brackets[k].inner : brackets[k].outer);
    const std::vector<double> values = evaluate(ratioAt, periods);
    for (size_t k = 0; k < brackets.size(); ++k) {
      Bracket& b = brackets[k];
      (newIsInner[k] ? b.innerValue : b.outerValue) = values[k];
      keepIfMoreExtreme(b, newIsInner[k] ? b.inner : b.outer, values[k]);
    }
  }
}

}  // namespace

RatioExtrema findRatioExtrema(const RatioAt& ratioAt, std::span<const double> scan) {
  if (scan.empty()) throw std::invalid_argument("the scan needs at least one period");
  for (size_t i = 0; i < scan.size(); ++i)
    if (!(scan[i] > 0.0) || (i > 0 && !(scan[i] > scan[i - 1])))
      throw std::invalid_argument("the scan periods must be positive and increasing");
  const std::vector<double> ratios = evaluate(ratioAt, scan);
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  RatioExtrema extrema{{scan[static_cast<size_t>(low - ratios.begin())], *low},
                       {scan[static_cast<size_t>(high - ratios.begin())], *high},
                       {},
                       {}};
  if (scan.size() == 1) return {extrema.lowest, extrema.highest, {extrema.lowest}, {extrema.highest}};
  std::vector<Bracket> brackets = bracketsOf(scan, ratios);
  narrow(ratioAt, brackets);
  for (const Bracket& b : brackets) {
    const bool minimum = b.sense > 0.0;
    (minimum ? extrema.minima : extrema.maxima).push_back(b.best);
    if (minimum && b.best.ratio < extrema.lowest.ratio) extrema.lowest = b.best;
    if (!minimum && b.best.ratio > extrema.highest.ratio) extrema.highest = b.best;
  }
  return extrema;
}

RatioExtrema spectrumRatioExtrema(std::span<const double> acc, double dt, double damping,
                                  const std::function<double(double)>& targetPsa, double first, double last,
                                  int perDecade) {
  const RatioAt ratioAt = [&](std::span<const double> periods) {
    const std::vector<SpectrumPoint> spectrum = responseSpectrum(acc, dt, periods, damping);
    std::vector<double> ratios(periods.size());
    for (size_t i = 0; i < periods.size(); ++i) ratios[i] = spectrum[i].psa / targetPsa(periods[i]);
    return ratios;
  };
  const std::vector<double> scan = logSpacedPeriods(first, last, perDecade);
  return findRatioExtrema(ratioAt, scan);
}

}  // namespace analysis
