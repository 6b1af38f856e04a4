// gmtool refine: every record of a run brought within a tolerance of the
// deck's target at every period, ending at rest.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "analysis/measures.h"
#include "analysis/spectral_fit.h"

namespace gmtool {

struct RefineOptions {
  std::filesystem::path dir = ".";           // holds "DATA" and "ACCRES"
  std::optional<std::filesystem::path> out;  // default dir / "refined"
  double tolerancePercent = 5.0;
  std::optional<std::string> band;  // "LO:HI" in s; default the deck's grid range
  int perDecade = 100;
  std::vector<double> damping;  // default the deck's matched damping
  int maxIterations = 30;
  int jobs = 1;
  bool json = false;  // report on stdout as JSON
};

// One motion before and after: the fit over every (period, damping) point
// and the record measures (cm/s2 records, gravity 981.0).
struct MotionRefinement {
  analysis::SpectralFit fitBefore, fitAfter;
  analysis::RecordMeasures before, after;
  int iterations = 0;
  bool converged = false;
};

struct RefineReport {
  std::vector<double> periods, dampings;
  std::vector<MotionRefinement> motions;
  std::filesystem::path out;
  int samples = 0;
};

// Refines every motion and writes OUT whole (ACCRES, refine.csv) or not at
// all. Throws CommandError (status 2) for bad options or input; returns the
// report, whose motions say which did not converge.
RefineReport refineRun(const RefineOptions& options);

// The report's CSV (one row per motion) and JSON.
std::string refineCsv(const RefineReport& report);
std::string refineJson(const RefineReport& report, double tolerancePercent);

// Runs the command: the summary (or JSON) on out, non-converged motions on
// err; the exit status.
int runRefine(const RefineOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gmtool
