// A suite of motions judged by a design code's own rules: each rule with its
// clause, the figure found, the limit and the outcome. The rules read what
// the report has computed (spectra, durations, densities, correlations); they
// compute nothing of a record themselves. docs/codes.md states each rule,
// where its figure comes from and which figures are parameters.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reportdata/acceptance.h"

namespace reportdata {

// The correlation coefficient of two components (motions, numbered from 1).
struct Correlation {
  int first = 0, second = 0;
  double coefficient = 0.0;
};

// Each motion's spectrum and the target on a grid of their own (PSA, g;
// periods ascending, s), for rules that name the grid they are judged on.
struct GridSpectra {
  std::vector<double> periods;
  std::vector<double> target;
  std::vector<std::vector<double>> psa;  // one per motion, at `periods`
};

// What the rules read. Spectra are pseudo-acceleration in g at `periods`
// (s, ascending); each per-motion list holds one entry per motion.
struct SuiteFacts {
  std::vector<double> periods;
  std::vector<double> target;
  std::vector<std::vector<double>> psa;      // each motion's spectrum
  std::vector<std::vector<double>> rotd100;  // each pair's RotD100 spectrum; empty without pairs
  std::vector<double> zeroPeriod;            // each motion's zero-period value (its PGA), g
  double dt = 0.0;                           // s, every motion's
  std::vector<double> duration;              // s
  std::vector<double> strongDuration;        // 5-75 % of the Arias intensity, s
  std::vector<double> stationaryDuration;    // of an artificial record's envelope, s; empty: recorded
  std::vector<double> psdFrequencies;        // Hz, ascending
  std::vector<double> targetPsd;             // cm2/s3 at psdFrequencies; empty: no density check
  std::vector<std::vector<double>> psd;      // each motion's band-averaged density, cm2/s3
  std::vector<Correlation> correlations;     // every two components of a pair or triplet
  // The spectra srp3.7.1 and asce4-16 judge, on nuclearGrid's periods (kept
  // to those the target covers); none: they judge psa at `periods`.
  std::optional<GridSpectra> nuclearSpectra;
};

struct CodeCheck {
  std::string code;     // generic, ec8, asce7-22, srp3.7.1, asce4-16
  std::string clause;   // of the code's text
  std::string rule;     // the rule in words
  std::string subject;  // "suite", "motion K", "pair K", "motions J and K"
  double value = 0.0;   // the figure found: the worst over the rule's range
  double limit = 0.0;
  Outcome outcome = Outcome::fail;  // skipped: the rule needs facts the suite lacks
  std::optional<double> period;     // s, where a spectral figure is found
  std::optional<double> frequency;  // Hz, where a density figure is found
};

// EN 1998-1:2004 3.2.3.1.2 (artificial records; 3.2.3.1.3 applies the same
// rules to recorded and simulated ones).
struct Ec8Rules {
  double t1 = 0.0;         // the structure's fundamental period, s (required)
  double agS = 0.0;        // ag S of the site, g (required)
  int minRecords = 3;      // (4)a
  double meanFloor = 0.9;  // (4)c: of the elastic spectrum
  double bandLow = 0.2;    // (4)c: the band is bandLow T1 .. bandHigh T1
  double bandHigh = 2.0;
  double minStationary = 10.0;  // (3): s, where site-specific data are lacking
};

// ASCE/SEI 7-22 Chapter 16, 16.2: pairs judged by their maximum-direction
// (RotD100) spectra.
struct Asce7Rules {
  double periodLow = 0.0, periodHigh = 0.0;  // the period range of 16.2.3.1, s (required)
  bool matched = false;       // spectrally matched (16.2.3.3), else amplitude scaled (16.2.3.2)
  int minPairs = 11;          // 16.2.2
  double scaledFloor = 0.9;   // 16.2.3.2: of the target
  double matchedFloor = 1.1;  // 16.2.3.3: of the target
};

// One record at a time, as the US NRC Standard Review Plan 3.7.1 (Rev. 4,
// Option 1, Approach 2) and ASCE/SEI 4-16 2.3 judge a design time history.
struct NuclearRules {
  double freqLow = 0.1, freqHigh = 50.0;  // Hz; the band ends at the Nyquist frequency if lower
  int perDecade = 100;                    // spectrum points per decade of frequency
  double low = 0.9, high = 1.3;           // of the target, at every point of the band
  int maxAdjacentBelow = 9;               // points below the target in a row (+-10 % in frequency)
  double minNyquist = 50.0;               // Hz: dt <= 0.01 s
  double minDuration = 20.0;              // s
  double minStrongDuration = 6.0;         // s, 5-75 % Arias
  double psdFloor = 0.8;                  // of the target density
  double psdLow = 0.3, psdHigh = 24.0;    // Hz, where the density is checked
  double maxCorrelation = 0.16;           // |coefficient| of two components
};
NuclearRules srpRules();    // the defaults above
NuclearRules asce4Rules();  // as srpRules, components' correlation up to 0.3

// The periods (s, ascending) of the grid the rules name: perDecade
// log-spaced frequencies from freqLow to freqHigh Hz, or to the Nyquist
// frequency 1 / (2 dt) when that is lower, both ends included.
std::vector<double> nuclearGrid(const NuclearRules& rules, double dt);

// Each throws std::invalid_argument, with a message for the user, when a
// required parameter is missing or out of range, the facts the rules need do
// not fit together, or a band leaves the periods' range (T1 outside the
// resolvable band).
std::vector<CodeCheck> ec8Checks(const SuiteFacts& facts, const Ec8Rules& rules);
std::vector<CodeCheck> asce7Checks(const SuiteFacts& facts, const Asce7Rules& rules);
std::vector<CodeCheck> srpChecks(const SuiteFacts& facts, const NuclearRules& rules);
std::vector<CodeCheck> asce4Checks(const SuiteFacts& facts, const NuclearRules& rules);

// The generic checks (acceptanceChecks) in the same form, code "generic".
std::vector<CodeCheck> genericCodeChecks(std::span<const Check> checks);

bool allPassed(std::span<const CodeCheck> checks);  // skipped checks do not fail

}  // namespace reportdata
