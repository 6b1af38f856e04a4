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
#include "analysis/spectral_matching.h"
#include "gmtool/pulse_file.h"
#include "gmtool/refine_dampings.h"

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
  // 2: consecutive motions (or files) are the two horizontal components of
  // one ground motion, matched as `measure` says: "rotd100" or "rotd50" (the
  // pair's orientation-independent spectrum), or "each" (every component
  // alone, as without pairs).
  std::optional<int> components;
  std::optional<std::string> measure;
  std::optional<double> correlationLimit;  // |coefficient| of a pair; default NRC SRP 3.7.1's
  // A pulse-like set (pulse.toml beside the records): match outside the
  // window (Tp / pulseWindow, Tp * pulseWindow) only, or the whole band.
  bool keepPulse = true;
  double pulseWindow = kDefaultPulseWindow;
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

// A velocity pulse in a record: its PGV (cm/s), its period (s), and Baker's
// indicator of what it leaves; the pulse pulse.toml gives (fitted near it)
// or, where that is not within the record, the one Baker's classification
// extracts.
struct PulseMeasures {
  double pgv = 0.0, period = 0.0, indicator = 0.0;
  bool given = false;
};

// One motion before and after: the fit over every (period, damping) point,
// its ratioMin and ratioMax the true extremes over the band, and the record
// measures (cm/s2 records, gravity 981.0).
struct MotionRefinement {
  analysis::SpectralFit fitBefore, fitAfter;
  RatioExtremes extremesBefore, extremesAfter;
  analysis::RecordMeasures before, after;
  // The seed brought to rest as matching first brings it (the drift
  // removal, no wavelet added): from it to `after` is the matching's own
  // change, from `before` to it the correction's.
  analysis::RecordMeasures atRest;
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
  // Where matching with the PGA held did not converge, the hold was
  // loosened or dropped and converged so (analysis::matchSpectrumChecked).
  analysis::PgaHold pgaHold = analysis::PgaHold::asAsked;
  // A pulse-like set's pulse in the velocity (cm/s, s), before and after,
  // the one held (PulseMeasures), and whether the indicator fell from above
  // its threshold to below it.
  std::optional<PulseMeasures> pulseBefore, pulseAfter;
  bool pulseWeakened = false;
  // The pulse was to be held, but the result does not keep it
  // (analysis::HeldMatch::held): matching converged only without the hold,
  // or held, the pulse moved beyond refinement's goal all the same.
  bool pulseReleased = false;
  // Matched at several dampings: the periods where the record's spectra at
  // two of them stand in a ratio the targets' ratio does not allow.
  std::optional<DampingConflict> dampingConflict;
};

// How a pulse-like set's pulse was treated: held (matched outside the
// window only) or matched over.
struct RefinePulseSummary {
  double period = 0.0;  // s, the pulse's, 1 / frequency_hz
  bool kept = true;
  double windowLo = 0.0, windowHi = 0.0;  // s
};

// One pair's measure against the target (the true extremes over the band)
// and its components' correlation (whole record, then 5-95 % Arias), before
// and after.
struct PairPhase {
  double ratioMin = 0.0, ratioMax = 0.0;
  RatioExtremes at;
  double correlation = 0.0, correlationStrong = 0.0;
};

struct PairRefinement {
  size_t h1 = 0, h2 = 0;  // motions, from 0
  PairPhase before, after;
  bool converged = false;            // the measure within the tolerance over the band
  bool correlationExceeded = false;  // |after.correlation| above the limit
};

struct RefineReport {
  std::vector<double> periods, dampings;
  std::vector<MotionRefinement> motions;
  std::filesystem::path out;
  int samples = 0;                   // of the longest record
  std::vector<std::string> written;  // the records' file names in out
  // With --components 2 only: every pair, the measure matched ("rotd100",
  // "rotd50", "each"), the one reported (RotD100 for "each") and the limit
  // of the correlation.
  std::vector<PairRefinement> pairs;
  std::string measure, reportedMeasure;
  double correlationLimit = 0.0;
  std::optional<RefinePulseSummary> pulse;
  // Matched at several dampings: the periods at odds for every motion.
  std::optional<DampingConflict> commonConflict;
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
