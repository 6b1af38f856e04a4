// How well a suite matches its target over a band of periods: the ratio of
// achieved to target spectrum, and the two usual acceptance rules on it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/pulse_window.h"
#include "reportdata/suite_spectra.h"

namespace reportdata {

struct Band {
  double lo = 0.0, hi = 0.0;  // periods, s, both included
};

struct AcceptanceRules {
  std::optional<Band> band;   // default: the range of the report's periods
  double meanMin = 0.9;       // the suite mean not below this fraction of the target
  double lowPercent = -10.0;  // each motion within these percentages of the target
  double highPercent = 30.0;
  // A held pulse's window: refine matched outside it and left the periods
  // inside to the pulse, so those are shown but not judged unless asked.
  std::optional<analysis::PulseWindow> pulseWindow;
  bool judgePulseWindow = false;
};

// The window whose periods the rules leave unjudged, if any.
std::optional<analysis::PulseWindow> unjudgedWindow(const AcceptanceRules& rules);

// The band the rules apply over. Throws std::invalid_argument when the band
// is not 0 < lo <= hi, leaves the periods' range, or holds none of them (the
// message names the range).
Band resolveBand(const std::optional<Band>& band, std::span<const double> periods);
bool inBand(const Band& band, double period);

// In the band and outside the pulse's window, when there is one.
bool judged(const Band& band, const std::optional<analysis::PulseWindow>& window, double period);

// The band's parts outside the window (none, one or two), each end
// included: the whole band without a window.
std::vector<Band> bandsOutside(const Band& band, const std::optional<analysis::PulseWindow>& window);

// Throws std::invalid_argument when no period of the band lies outside the window.
void requireJudgedPeriod(const Band& band, const std::optional<analysis::PulseWindow>& window,
                         std::span<const double> periods);

// "0.04-4 s": the ends to four significant digits, as summaries and messages show a band.
std::string bandText(const Band& band);

// achieved[i] / target[i].
std::vector<double> spectralRatios(std::span<const double> achieved, std::span<const double> target);

struct RatioStats {
  double min = 0.0, max = 0.0;
  double rmsLn = 0.0;  // root mean square of ln(ratio): 0 for a perfect match
};

// Over the periods judged (resolveBand and requireJudgedPeriod guarantee one at least).
RatioStats ratioStats(std::span<const double> periods, std::span<const double> ratios, const Band& band,
                      const std::optional<analysis::PulseWindow>& window = std::nullopt);

enum class Outcome { pass, fail, skipped };

struct Check {
  int motion = 0;         // 0: the suite mean; k: motion k
  double lowLimit = 0.0;  // ratio limits; the mean has no upper one
  std::optional<double> highLimit;
  Outcome outcome = Outcome::skipped;  // skipped when the deck has no target
  double worstRatio = 0.0;             // the ratio furthest from the limits, relative to them,
  double worstPeriod = 0.0;            // and its period
};

// The suite-mean rule first, then one tolerance check per motion, over the
// periods judged (outside unjudgedWindow(rules)).
std::vector<Check> acceptanceChecks(const SuiteSpectra& spectra, const Band& band,
                                    const AcceptanceRules& rules);

bool allPassed(std::span<const Check> checks);  // skipped checks do not fail

}  // namespace reportdata
