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
#include "reportdata/damping_spectra.h"
#include "reportdata/pulse_folder.h"
#include "reportdata/seed_run.h"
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
  std::optional<std::filesystem::path> seed;  // the run folder a refined run was refined from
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
  // The deck's values; for recorded motions (`recorded`) those the records
  // and the target give: title, step, samples, motions, damping, the periods
  // as grid and the target's rows as its points.
  deckinspection::DeckSummary deck;
  bool recorded = false;
  // Where the motions come from when not from one run folder: the records'
  // files, or the run folders whose motions are the components.
  std::vector<std::string> sources;
  ReportOptions options;
  Band band;
  SuiteSpectra spectra;
  std::vector<MotionReport> motions;
  std::vector<double> meanRatios;       // empty without a target
  std::optional<RatioStats> meanRatio;  // over the band
  std::vector<Check> checks;            // the generic checks
  std::vector<PairReport> pairs;        // with components only
  // s, of the deck's envelope; none for recorded motions, which have no envelope
  std::optional<double> stationaryPart;
  std::optional<SuitePsd> psd;               // when asked or an asked code needs it
  std::vector<CodeCheck> codeChecks;         // the asked codes', or the generic checks as CodeChecks
  bool passed = true;                        // no check of codeChecks failed
  std::vector<DampedSpectra> otherDampings;  // at the deck's dampings after damp(1)
  std::optional<PulseFolder> pulse;          // when the run folder holds gmtool pulse-like's tables
  std::optional<SeedRun> seed;               // with ReportOptions::seed
};

// The pair motion m (from 0) belongs to, and the other component of it; none
// without components or for a triplet's vertical.
struct PairMember {
  size_t pair, other;
};
std::optional<PairMember> pairMember(const ReportData& report, size_t motion);

// Reads dir/DATA and dir/ACCRES (and pulse-like's tables beside them, the
// seed's run folder when asked). Throws recordfiles::InputError naming the file (and the
// line) that cannot be used, OptionError for options the run does not fit, and
// std::invalid_argument for a band outside the grid.
ReportData buildReport(const std::filesystem::path& dir, const ReportOptions& options);

// Recorded motions against a target table, read and checked by the caller:
// everything a run folder's deck would give.
struct RecordSuite {
  std::string title;
  std::vector<std::string> files;            // the records', in order
  double dt = 0.0;                           // s, every record's
  std::vector<recordfiles::Motion> motions;  // cm/s2, all of one length
  double damping = 0.0;
  std::vector<double> periods;                  // s, ascending, the spectra's
  std::function<double(double period)> target;  // PSA, g
  int targetPoints = 0;                         // rows of the target's table
};

// The report of recorded motions, over the band of options.rules (which must
// be set). There is no deck: no requested PGA (ec8 and --psd-target need
// --ag-s) and no envelope (ec8's stationary-part rule is skipped).
ReportData buildReport(RecordSuite suite, const ReportOptions& options);

// Two or three run folders whose motion k together form group k (H1, H2[,
// V]): the motions interleaved (folder 1's first, folder 2's first, ...),
// so they group as consecutive motions do. The deck's values, target and
// grid are the first folder's. Throws OptionError("--components") for a
// count of folders other than options.components, or folders whose motion
// counts, steps or samples differ.
ReportData buildReport(const std::vector<std::filesystem::path>& dirs, const ReportOptions& options);

// The same from a deck already loaded and its motions.
ReportData buildReport(const deckinspection::LoadedDeck& deck, const deckinspection::DeckSummary& summary,
                       std::vector<recordfiles::Motion> motions, const ReportOptions& options);

}  // namespace reportdata
