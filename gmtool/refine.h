// gmtool refine: every record of a run brought within a tolerance of the
// deck's target at every period, ending at rest.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/fourier_ratio.h"
#include "analysis/measures.h"
#include "analysis/spectral_fit.h"

namespace gmtool {

struct RefineOptions {
  std::filesystem::path dir = ".";  // holds "DATA" and "ACCRES"
  // Recorded motions to refine instead of a run folder's, against a target
  // table (CSV); units and step for files that do not state them.
  std::vector<std::filesystem::path> records;
  std::optional<std::string> units;
  std::optional<double> dt;  // s
  std::optional<std::filesystem::path> target;
  std::optional<std::filesystem::path> out;  // default dir / "refined"
  double tolerancePercent = 5.0;
  std::optional<std::string> band;  // "LO:HI" in s; default the deck's grid range
  int perDecade = 100;
  std::vector<double> damping;  // default the deck's matched damping
  int maxIterations = 30;       // adjustments per motion in each pass
  int jobs = 1;
  bool json = false;      // report on stdout as JSON
  bool quiet = false;     // no progress on stderr
  bool terminal = false;  // stderr is a terminal: progress as one line rewritten in place
};

// The run folder's files, which refine reads in DIR and writes in OUT (the
// copy of the deck makes OUT a run folder of its own, which report and export
// read like any other), and the table it adds in OUT.
inline constexpr std::string_view kDeckFile = "DATA";
inline constexpr std::string_view kRecordsFile = "ACCRES";
inline constexpr std::string_view kRefineTable = "refine.csv";

// Significant digits of refine's figures, in its messages and refine.csv.
inline constexpr int kRefineDigits = 6;

// The smallest and largest ratio of the spectrum to the target and their
// periods: the true extremes over the band, between the points too.
struct RatioExtremes {
  double minPeriod = 0.0, maxPeriod = 0.0;  // s
};

// One motion before and after: the fit over every (period, damping) point,
// its ratioMin and ratioMax the true extremes over the band, and the record
// measures (cm/s2 records, gravity 981.0).
struct MotionRefinement {
  analysis::SpectralFit fitBefore, fitAfter;
  RatioExtremes extremesBefore, extremesAfter;
  analysis::RecordMeasures before, after;
  int iterations = 0;
  bool converged = false;
  // How matching changed the record's character against its seed: the
  // largest difference of their normalised Husid curves, and the ratio of
  // their smoothed Fourier amplitudes inside and outside the band.
  double husidMaxDiff = 0.0;
  analysis::FourierRatio fourier{};
  // The one factor the seed was scaled by before matching; a run folder's
  // records are matched as they are, groundsim having shaped them to the
  // target already.
  double seedScale = 1.0;
};

struct RefineReport {
  std::vector<double> periods, dampings;
  std::vector<MotionRefinement> motions;
  std::filesystem::path out;
  int samples = 0;                   // of the longest record
  std::vector<std::string> written;  // the records' file names in out
};

// What a caller sees of a refinement while it runs, and how it stops one.
struct RefineMonitor {
  // Once the motions are read, with their count.
  std::function<void(size_t motions)> starting;
  // Once per motion (from 1) as its matching ends, one call at a time, from
  // the thread that matched it; converged as the matcher judged it, before
  // the record is measured as written.
  std::function<void(size_t motion, bool converged)> matched;
  // Non-zero (a signal's number): no further motion is started.
  const std::atomic<int>* stop = nullptr;
};

// A refinement stopped through RefineMonitor::stop: nothing was written and
// OUT is as it was.
struct RefineInterrupted : std::runtime_error {
  RefineInterrupted(int signal, std::filesystem::path out, std::vector<size_t> unfinished, bool matched);
  int signal;
  std::filesystem::path out;
  std::vector<size_t> unfinished;  // motions (from 1) not matched, or not measured as written
  bool matched;                    // every motion was matched; the unfinished were not measured
};

// Refines every motion and writes OUT whole (ACCRES, refine.csv, DATA; or
// each recorded motion under its own name and refine.csv) or not at all. Throws CommandError or
// recordfiles::InputError (status 2) for bad options or input, and
// RefineInterrupted when stopped before OUT is in place; returns the report, whose motions say which
// did not converge.
RefineReport refineRun(const RefineOptions& options, const RefineMonitor& monitor = {});

// Runs the command: the summary (or JSON) on out; progress (unless quiet),
// non-converged motions and, after SIGINT or SIGTERM, the motions not
// finished on err; the exit status (kInterrupted when stopped).
int runRefine(const RefineOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gmtool
