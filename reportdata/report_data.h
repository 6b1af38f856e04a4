// Everything a report on one run shows, computed from its deck and its
// "ACCRES": spectra, ratios to the target, record measures and flags, and the
// acceptance checks. Plain records; the pages and tables are drawn from them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/fourier.h"
#include "analysis/measures.h"
#include "deckinspection/deck_summary.h"
#include "reportdata/acceptance.h"
#include "reportdata/code_request.h"
#include "reportdata/component_report.h"
#include "reportdata/suite_psd.h"
#include "reportdata/suite_spectra.h"

namespace reportdata {

struct ReportOptions {
  // kDensePerDecade periods per decade instead of the deck's grid, and each
  // motion's ratio min and max its true extremes over the band (true_extremes.h)
  bool dense = false;
  AcceptanceRules rules;
  int components = 1;        // 2: pairs, 3: triplets of consecutive motions
  std::optional<double> t1;  // the structure's fundamental period, s
  // ec8's t1 comes from t1, its ag S when 0 from the deck's pga; asce7-22's
  // period range when 0 is the checked band.
  CodeRequest codes;
  bool psd = false;  // the densities even when no asked code needs them
  // The target density, cm2/s3 at f Hz for a record of the deck's pga (g); empty: none.
  std::function<double(double f, double pgaG)> targetPsd;
  // Threads the motions are computed on; the report is the same whatever their number.
  int jobs = 1;
};

// Options that do not fit the run (a T1 outside its periods, an odd number of
// motions for pairs, a code's parameter missing), naming the option.
struct OptionError : std::invalid_argument {
  OptionError(std::string name, const std::string& what)
      : std::invalid_argument(what), option(std::move(name)) {}
  std::string option;  // "--t1", "--components", "--code"
};

struct MotionReport {
  recordfiles::Motion acceleration;     // cm/s2
  std::vector<double> velocity;         // cm/s, trapezoid rule from rest
  std::vector<double> displacement;     // cm
  std::vector<double> husid;            // Arias intensity built up, normalised, one value per sample
  analysis::AmplitudeSpectrum fourier;  // of the acceleration, cm/s
  analysis::RecordMeasures measures;    // cm/s2, cm/s, cm; arias in m/s
  double pgaG = 0.0;
  std::optional<RatioStats> ratio;  // over the band (see ReportOptions::dense); none without a target
  std::vector<double> ratios;       // achieved / target at every period; empty without a target
  bool lonePeak = false;
  bool endVelocity = false;
  bool displacementDrift = false;
};

struct ReportData {
  deckinspection::DeckSummary deck;
  ReportOptions options;
  Band band;
  SuiteSpectra spectra;
  std::vector<MotionReport> motions;
  std::vector<double> meanRatios;       // empty without a target
  std::optional<RatioStats> meanRatio;  // over the band
  std::vector<Check> checks;            // the generic checks
  std::vector<PairReport> pairs;        // with components only
  double stationaryPart = 0.0;          // s, of the deck's envelope
  std::optional<SuitePsd> psd;          // when asked or an asked code needs it
  std::vector<CodeCheck> codeChecks;    // the asked codes', or the generic checks as CodeChecks
  bool passed = true;                   // no check of codeChecks failed
};

// The pair motion m (from 0) belongs to, and the other component of it; none
// without components or for a triplet's vertical.
struct PairMember {
  size_t pair, other;
};
std::optional<PairMember> pairMember(const ReportData& report, size_t motion);

// Reads dir/DATA and dir/ACCRES. Throws recordfiles::InputError naming the file (and the
// line) that cannot be used, OptionError for options the run does not fit, and
// std::invalid_argument for a band outside the grid.
ReportData buildReport(const std::filesystem::path& dir, const ReportOptions& options);

// The same from a deck already loaded and its motions.
ReportData buildReport(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                       std::vector<recordfiles::Motion> motions, const ReportOptions& options);

}  // namespace reportdata
