#include "reportdata/acceptance.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace reportdata {
namespace {

// Relative slack at the band's ends, so that a band typed as the grid's
// printed range still holds its first and last periods.
constexpr double kBandSlack = 1e-9;

// How far a ratio lies outside [low, high], relative to the limit it
// crosses; negative inside.
double excess(double ratio, double low, std::optional<double> high) {
  double e = (low - ratio) / low;
  if (high) e = std::max(e, (ratio - *high) / *high);
  return e;
}

Check ruleCheck(int motion, std::span<const double> periods, std::span<const double> ratios, const Band& band,
                const std::optional<analysis::PulseWindow>& window, double low, std::optional<double> high) {
  Check c{motion, low, high, Outcome::pass, 0.0, 0.0};
  double worst = -std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < periods.size(); ++i) {
    if (!judged(band, window, periods[i])) continue;
    double e = excess(ratios[i], low, high);
    // A NaN ratio (a zero response over a zero target) fails too.
    if (std::isnan(e)) e = std::numeric_limits<double>::infinity();
    if (e > worst) {
      worst = e;
      c.worstRatio = ratios[i];
      c.worstPeriod = periods[i];
    }
  }
  c.outcome = worst > 0.0 ? Outcome::fail : Outcome::pass;
  return c;
}

}  // namespace

Band resolveBand(const std::optional<Band>& band, std::span<const double> periods) {
  if (periods.empty()) throw std::invalid_argument("no periods to check");
  if (!band) return {periods.front(), periods.back()};
  if (!(band->lo > 0.0) || !(band->lo <= band->hi) || !std::isfinite(band->hi))
    throw std::invalid_argument("the band must satisfy 0 < LO <= HI");
  const std::string range = bandText({periods.front(), periods.back()});
  if (band->lo < periods.front() * (1.0 - kBandSlack) || band->hi > periods.back() * (1.0 + kBandSlack))
    throw std::invalid_argument("the band " + bandText(*band) + " leaves the grid's range, " + range);
  for (double t : periods)
    if (inBand(*band, t)) return *band;
  throw std::invalid_argument("no period of the grid (" + range + ") lies in the band " + bandText(*band));
}

std::string bandText(const Band& band) {
  constexpr int kDigits = 4;
  auto text = [](double v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, kDigits);
    return std::string(buffer, end.ptr);
  };
  return text(band.lo) + "-" + text(band.hi) + " s";
}

bool inBand(const Band& band, double period) {
  return period >= band.lo * (1.0 - kBandSlack) && period <= band.hi * (1.0 + kBandSlack);
}

std::optional<analysis::PulseWindow> unjudgedWindow(const AcceptanceRules& rules) {
  if (rules.judgePulseWindow) return std::nullopt;
  return rules.pulseWindow;
}

bool judged(const Band& band, const std::optional<analysis::PulseWindow>& window, double period) {
  return inBand(band, period) && !(window && analysis::insideWindow(*window, period));
}

std::vector<Band> bandsOutside(const Band& band, const std::optional<analysis::PulseWindow>& window) {
  if (!window) return {band};
  std::vector<Band> parts;
  if (band.lo <= window->lo) parts.push_back({band.lo, std::min(band.hi, window->lo)});
  if (band.hi >= window->hi) parts.push_back({std::max(band.lo, window->hi), band.hi});
  return parts;
}

void requireJudgedPeriod(const Band& band, const std::optional<analysis::PulseWindow>& window,
                         std::span<const double> periods) {
  for (double t : periods)
    if (judged(band, window, t)) return;
  throw std::invalid_argument("the pulse's window " + bandText({window->lo, window->hi}) +
                              " covers every period of the band " + bandText(band) +
                              ": nothing is left to judge (--judge-pulse-window judges the whole band)");
}

std::vector<double> spectralRatios(std::span<const double> achieved, std::span<const double> target) {
  std::vector<double> r(achieved.size());
  for (size_t i = 0; i < r.size(); ++i) r[i] = achieved[i] / target[i];
  return r;
}

RatioStats ratioStats(std::span<const double> periods, std::span<const double> ratios, const Band& band,
                      const std::optional<analysis::PulseWindow>& window) {
  RatioStats s{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 0.0};
  double sumSquares = 0.0;
  int n = 0;
  for (size_t i = 0; i < periods.size(); ++i) {
    if (!judged(band, window, periods[i])) continue;
    s.min = std::min(s.min, ratios[i]);
    s.max = std::max(s.max, ratios[i]);
    const double l = std::log(ratios[i]);
    sumSquares += l * l;
    ++n;
  }
  s.rmsLn = n > 0 ? std::sqrt(sumSquares / n) : 0.0;
  return s;
}

std::vector<Check> acceptanceChecks(const SuiteSpectra& spectra, const Band& band,
                                    const AcceptanceRules& rules) {
  const double low = 1.0 + rules.lowPercent / 100.0;
  const std::optional<analysis::PulseWindow> window = unjudgedWindow(rules);
  const double high = 1.0 + rules.highPercent / 100.0;
  std::vector<Check> checks;
  if (spectra.target.empty()) {
    checks.push_back({0, rules.meanMin, std::nullopt, Outcome::skipped, 0.0, 0.0});
    for (size_t m = 0; m < spectra.motions.size(); ++m)
      checks.push_back({static_cast<int>(m) + 1, low, high, Outcome::skipped, 0.0, 0.0});
    return checks;
  }
  checks.push_back(ruleCheck(0, spectra.periods, spectralRatios(spectra.mean, spectra.target), band, window,
                             rules.meanMin, std::nullopt));
  for (size_t m = 0; m < spectra.motions.size(); ++m)
    checks.push_back(ruleCheck(static_cast<int>(m) + 1, spectra.periods,
                               spectralRatios(spectra.motions[m], spectra.target), band, window, low, high));
  return checks;
}

bool allPassed(std::span<const Check> checks) {
  for (const Check& c : checks)
    if (c.outcome == Outcome::fail) return false;
  return true;
}

}  // namespace reportdata
