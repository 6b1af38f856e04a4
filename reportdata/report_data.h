// Everything a report on one run shows, computed from its deck and its
// "ACCRES": spectra, ratios to the target, record measures and flags, and the
// acceptance checks. Plain records; the pages and tables are drawn from them.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "analysis/measures.h"
#include "deckinspection/deck_summary.h"
#include "reportdata/acceptance.h"
#include "reportdata/suite_spectra.h"

namespace reportdata {

struct ReportOptions {
  // kDensePerDecade periods per decade instead of the deck's grid, and each
  // motion's ratio min and max its true extremes over the band (true_extremes.h)
  bool dense = false;
  AcceptanceRules rules;
};

struct MotionReport {
  recordfiles::Motion acceleration;   // cm/s2
  std::vector<double> velocity;       // cm/s, trapezoid rule from rest
  std::vector<double> displacement;   // cm
  analysis::RecordMeasures measures;  // cm/s2, cm/s, cm; arias in m/s
  double pgaG = 0.0;
  std::optional<RatioStats> ratio;  // over the band (see ReportOptions::dense); none without a target
  std::vector<double> ratios;       // achieved / target at every period; empty without a target
  bool lonePeak = false;
  bool endVelocity = false;
};

struct ReportData {
  deckinspection::DeckSummary deck;
  ReportOptions options;
  Band band;
  SuiteSpectra spectra;
  std::vector<MotionReport> motions;
  std::vector<double> meanRatios;       // empty without a target
  std::optional<RatioStats> meanRatio;  // over the band
  std::vector<Check> checks;
  bool passed = true;  // no check failed
};

// Reads dir/DATA and dir/ACCRES. Throws recordfiles::InputError naming the file (and the
// line) that cannot be used, std::invalid_argument for a band outside the grid.
ReportData buildReport(const std::filesystem::path& dir, const ReportOptions& options);

// The same from a deck already loaded and its motions.
ReportData buildReport(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                       std::vector<recordfiles::Motion> motions, const ReportOptions& options);

}  // namespace reportdata
