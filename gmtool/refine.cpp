#include "gmtool/refine.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

#include "analysis/baseline.h"
#include "analysis/oscillator.h"
#include "deckinspection/deck_target.h"
#include "gmtool/command.h"
#include "gmtool/commands.h"
#include "gmtool/interrupt_watch.h"
#include "gmtool/number_text.h"
#include "gmtool/record_options.h"
#include "gmtool/refine_job.h"
#include "gmtool/refine_output.h"
#include "gmtool/refine_pairs.h"
#include "gmtool/refine_progress.h"
#include "gmtool/refine_records.h"
#include "recordfiles/file_bytes.h"
#include "reportdata/code_checks.h"

namespace gmtool {
namespace {

std::vector<double> peaksOf(const recordfiles::Motion& acc, double dt, const RefineJob& job) {
  std::vector<double> sd;
  sd.reserve(job.points.size());
  for (const analysis::MatchPoint& m : job.points)
    sd.push_back(analysis::peakResponse(acc, dt, m.period, m.damping).sd);
  return sd;
}

// The band searched: outside the pulse's window when the pulse is held.
bool holdsPulse(const RefineJob& job) { return job.pulse && job.pulse->kept; }

analysis::BandExtremes searchedExtremes(const recordfiles::Motion& acc, double dt, const RefineJob& job) {
  return holdsPulse(job) ? analysis::bandsExtremes(acc, dt, job.pulse->bands)
                         : analysis::bandExtremes(acc, dt, job.band);
}

// The fit over the points, its smallest and largest ratio replaced by the
// true extremes over the band where those lie further out, and their periods.
std::pair<analysis::SpectralFit, RatioExtremes> bandFit(const recordfiles::Motion& acc, double dt,
                                                        const RefineJob& job,
                                                        const std::vector<double>& targets,
                                                        double tolerance) {
  const std::vector<double> sd = peaksOf(acc, dt, job);
  analysis::SpectralFit fit = analysis::spectralFit(sd, targets, tolerance);
  RatioExtremes at;
  for (size_t i = 0; i < sd.size(); ++i) {
    const double ratio = sd[i] / targets[i];
    if (ratio == fit.ratioMin && at.minPeriod == 0.0) at.minPeriod = job.points[i].period;
    if (ratio == fit.ratioMax && at.maxPeriod == 0.0) at.maxPeriod = job.points[i].period;
  }
  const analysis::BandExtremes band = searchedExtremes(acc, dt, job);
  if (band.lowest.ratio < fit.ratioMin) fit.ratioMin = band.lowest.ratio, at.minPeriod = band.lowest.period;
  if (band.highest.ratio > fit.ratioMax)
    fit.ratioMax = band.highest.ratio, at.maxPeriod = band.highest.period;
  return {fit, at};
}

std::vector<double> targetsOf(const RefineJob& job) {
  std::vector<double> t;
  for (const analysis::MatchPoint& m : job.points) t.push_back(m.target);
  return t;
}

// Runs body(m) for m = 0 .. count - 1 on `jobs` threads, each m at most once
// and none started once `stop` is set; returns the motions (from 1) not run.
template <class Body>
std::vector<size_t> forEachMotion(size_t count, int jobs, const std::atomic<int>* stop, Body body) {
  std::atomic<size_t> next{0};
  std::vector<char> ran(count, 0);  // each written by the one thread that runs its motion
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (size_t m; (m = next++) < count;) {
      if (stop && stop->load() != 0) return;
      try {
        body(m);
        ran[m] = 1;
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  const size_t n = std::min(count, static_cast<size_t>(jobs));
  for (size_t t = 1; t < n; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  std::vector<size_t> unfinished;
  for (size_t m = 0; m < count; ++m)
    if (!ran[m]) unfinished.push_back(m + 1);
  return unfinished;
}

// Throws RefineInterrupted when the stop left motions unfinished.
void requireFinished(std::vector<size_t> unfinished, const RefineMonitor& monitor, const RefineJob& job,
                     bool matched) {
  if (!unfinished.empty())
    throw RefineInterrupted(monitor.stop->load(), job.out.path(), std::move(unfinished), matched);
}

// `released[m]`: motion m's result does not keep its pulse (analysis::HeldMatch::held).
std::vector<analysis::MatchResult> matchEveryMotion(const RefineJob& job, const RefineOptions& o,
                                                    const RefineMonitor& monitor,
                                                    std::vector<char>& released) {
  std::vector<analysis::MatchResult> results(job.seeds.size());
  released.assign(job.seeds.size(), 0);
  std::mutex progressLock;
  const std::vector<size_t> unfinished = forEachMotion(job.seeds.size(), o.jobs, monitor.stop, [&](size_t m) {
    const RefineSeed& seed = job.seeds[m];
    const analysis::MatchSettings settings{o.tolerancePercent / 100.0, o.maxIterations, 1.0, seed.pga};
    try {
      if (holdsPulse(job)) {
        const auto given = givenWavelet(*job.pulse, seed.dt, seed.acc.size());
        analysis::HeldMatch held = analysis::matchHoldingPulse(
            seed.acc, seed.dt, job.points, job.pulse->bands, settings, pulseHold(given, seed.acc, seed.dt));
        results[m] = std::move(held.match);
        released[m] = held.held ? 0 : 1;
      } else {
        results[m] = analysis::matchSpectrumChecked(seed.acc, seed.dt, job.points, job.band, settings);
      }
    } catch (const std::invalid_argument& e) {
      throw CommandError("motion " + std::to_string(m + 1) + ": " + e.what());
    }
    if (!monitor.matched) return;
    const std::lock_guard<std::mutex> hold(progressLock);
    monitor.matched(m + 1, results[m].converged);
  });
  requireFinished(unfinished, monitor, job, false);
  return results;
}

// Every pair matched in its measure, side by side; the results per motion.
// A stop is seen between pairs; both components of a pair not run are named.
std::vector<analysis::MatchResult> matchEveryPair(const RefineJob& job, const RefineOptions& o,
                                                  const PairPlan& plan, const RefineMonitor& monitor) {
  std::vector<analysis::MatchResult> results(job.seeds.size());
  const std::vector<size_t> unfinishedPairs =
      forEachMotion(plan.groups.size(), o.jobs, monitor.stop, [&](size_t k) {
        std::tie(results[plan.groups[k].h1], results[plan.groups[k].h2]) = matchOnePair(job, o, plan, k);
      });
  std::vector<size_t> unfinished;
  for (size_t k : unfinishedPairs) {
    unfinished.push_back(plan.groups[k - 1].h1 + 1);
    unfinished.push_back(plan.groups[k - 1].h2 + 1);
  }
  std::sort(unfinished.begin(), unfinished.end());
  requireFinished(unfinished, monitor, job, false);
  return results;
}

// Stages the run folder's copy of the deck and the refined ACCRES; the
// report describes the records as written, rounded to the layout.
std::vector<recordfiles::Motion> writeRunFolder(RefineJob& job, const RefineOptions& o,
                                                const std::vector<recordfiles::Motion>& refined) {
  job.out.write(std::string(kDeckFile), recordfiles::readFileBytes(o.dir / kDeckFile));
  return recordfiles::readAccres(job.out.write(std::string(kRecordsFile), recordfiles::formatAccres(refined)),
                                 static_cast<int>(refined.front().size()), static_cast<int>(refined.size()));
}

int longestRecord(const RefineJob& job) {
  size_t n = 0;
  for (const RefineSeed& s : job.seeds) n = std::max(n, s.acc.size());
  return static_cast<int>(n);
}

std::optional<RefinePulseSummary> pulseSummary(const RefineJob& job) {
  if (!job.pulse) return std::nullopt;
  return RefinePulseSummary{1.0 / job.pulse->params.fp, job.pulse->kept, job.pulse->window.lo,
                            job.pulse->window.hi};
}

std::vector<std::string> writtenNames(const RefineJob& job) {
  if (job.recorded.empty()) return {std::string(kRecordsFile)};
  std::vector<std::string> names;
  for (const recordfiles::RecordedMotion& r : job.recorded) names.push_back(r.name);
  return names;
}

// Each pair measured; a component of a pair matched in its measure is
// converged when the pair is.
void reportPairs(RefineReport& report, const RefineJob& job, const PairPlan& plan,
                 const std::vector<recordfiles::Motion>& written, const RefineOptions& o) {
  report.measure = plan.measure;
  report.reportedMeasure = plan.reported == analysis::PairMeasure::rotd100 ? "rotd100" : "rotd50";
  report.correlationLimit = plan.correlationLimit;
  report.pairs.resize(plan.groups.size());
  forEachMotion(plan.groups.size(), o.jobs, nullptr, [&](size_t k) {
    report.pairs[k] = measurePair(job, plan, written, o.tolerancePercent / 100.0, k);
  });
  if (!plan.matched) return;
  for (const PairRefinement& p : report.pairs)
    report.motions[p.h1].converged = report.motions[p.h2].converged = p.converged;
}

std::vector<DampingConflict> dampingConflicts(const RefineReport& report) {
  std::vector<DampingConflict> conflicts;
  for (const MotionRefinement& r : report.motions)
    conflicts.push_back(r.dampingConflict.value_or(DampingConflict{}));
  return conflicts;
}

}  // namespace

RefineInterrupted::RefineInterrupted(int signalNumber, std::filesystem::path outFolder,
                                     std::vector<size_t> unfinishedMotions, bool allMatched)
    : std::runtime_error("interrupted"),
      signal(signalNumber),
      out(std::move(outFolder)),
      unfinished(std::move(unfinishedMotions)),
      matched(allMatched) {}

RefineReport refineRun(const RefineOptions& o, const RefineMonitor& monitor) {
  RefineJob job = o.records.empty() ? prepareRefineJob(o) : prepareRecordsJob(o);
  const std::optional<PairPlan> pairs = planPairs(o, job);
  if (pairs) scalePairsTogether(job, *pairs);
  if (monitor.starting) monitor.starting(job.seeds.size());
  const double tolerance = o.tolerancePercent / 100.0;
  const std::vector<double> targets = targetsOf(job);
  std::vector<char> released(job.seeds.size(), 0);
  std::vector<analysis::MatchResult> results = pairs && pairs->matched
                                                   ? matchEveryPair(job, o, *pairs, monitor)
                                                   : matchEveryMotion(job, o, monitor, released);

  std::vector<recordfiles::Motion> refined;
  for (analysis::MatchResult& r : results) refined.push_back(std::move(r.acc));
  const std::vector<recordfiles::Motion> written =
      job.recorded.empty() ? writeRunFolder(job, o, refined) : writeRefinedRecords(job, std::move(refined));

  if (job.pulse)
    for (const auto& [name, bytes] : heldPulseFiles(*job.pulse)) job.out.write(name, bytes);

  RefineReport report{
      job.periods, job.dampings,      {}, job.out.path(), longestRecord(job), writtenNames(job), {}, {}, {},
      0.0,         pulseSummary(job), {}};
  report.motions.resize(written.size());
  const std::vector<size_t> unmeasured = forEachMotion(written.size(), o.jobs, monitor.stop, [&](size_t m) {
    MotionRefinement& r = report.motions[m];
    const recordfiles::Motion& seed = job.seeds[m].acc;
    const double dt = job.seeds[m].dt;
    std::tie(r.fitBefore, r.extremesBefore) = bandFit(seed, dt, job, targets, tolerance);
    std::tie(r.fitAfter, r.extremesAfter) = bandFit(written[m], dt, job, targets, tolerance);
    r.before = analysis::measureRecord(seed, dt, deckinspection::kDeckGravity);
    r.after = analysis::measureRecord(written[m], dt, deckinspection::kDeckGravity);
    r.atRest = analysis::measureRecord(analysis::removeDrift(seed, dt), dt, deckinspection::kDeckGravity);
    r.husidMaxDiff = analysis::husidMaxDifference(written[m], seed, dt);
    r.fourier =
        analysis::fourierAmplitudeRatio(written[m], seed, dt, job.periods.front(), job.periods.back());
    r.iterations = results[m].iterations;
    r.seedScale = job.seeds[m].scale;
    r.pgaHold = results[m].pgaHold;
    if (job.pulse) {
      const auto given = givenWavelet(*job.pulse, dt, seed.size());
      r.pulseBefore = measurePulse(seed, dt, given);
      r.pulseAfter = measurePulse(written[m], dt, given);
      r.pulseWeakened = pulseWeakened(*r.pulseBefore, *r.pulseAfter);
      r.pulseReleased = released[m] != 0;
    }
    if (job.dampings.size() > 1)
      r.dampingConflict = dampingConflict(job.points, peaksOf(written[m], dt, job), tolerance);
    // Converged: no extremum anywhere in the band (outside a held pulse's
    // window) outside the tolerance.
    r.converged = r.fitAfter.withinShare == 1.0 && 1.0 - r.fitAfter.ratioMin <= tolerance &&
                  r.fitAfter.ratioMax - 1.0 <= tolerance;
  });
  // Once every motion is measured the result is written whatever comes:
  // what is left is quick, and a file is written whole or not at all.
  requireFinished(unmeasured, monitor, job, true);
  if (job.dampings.size() > 1) report.commonConflict = commonConflict(dampingConflicts(report));
  if (pairs) reportPairs(report, job, *pairs, written, o);
  job.out.write(std::string(kRefineTable), refineCsv(report));
  job.out.commit();
  return report;
}

int runRefine(const RefineOptions& o, std::ostream& out, std::ostream& err) {
  const InterruptWatch interrupts;
  std::optional<RefineProgress> progress;
  RefineMonitor monitor;
  monitor.stop = &InterruptWatch::asked();
  if (!o.quiet) {
    monitor.starting = [&](size_t motions) { progress.emplace(err, motions, o.terminal); };
    monitor.matched = [&](size_t motion, bool converged) { progress->matched(motion, converged); };
  }
  RefineReport report;
  try {
    report = refineRun(o, monitor);
  } catch (const RefineInterrupted& stop) {
    if (progress) progress->finish();
    err << "gmtool refine: " << interruptionMessage(stop);
    return kInterrupted;
  } catch (...) {
    // The message that follows starts a line of its own.
    if (progress) progress->finish();
    throw;
  }
  if (progress) progress->finish();
  int status = kSuccess;
  const bool matchedAsPairs = !report.pairs.empty() && report.measure != "each";
  for (size_t m = 0; m < report.motions.size() && !matchedAsPairs; ++m) {
    if (report.motions[m].converged) continue;
    status = kProblemFound;
    err << "gmtool refine: " << nonConvergence(m + 1, report.motions[m], o) << '\n';
  }
  for (const std::string& problem : pairProblems(report, o)) {
    status = kProblemFound;
    err << "gmtool refine: " << problem << '\n';
  }
  out << (o.json ? refineJson(report, o.tolerancePercent) : refineSummary(report, o.tolerancePercent));
  return status;
}

void addRefineCommand(CLI::App& app, Dispatcher& dispatch) {
  auto options = std::make_shared<RefineOptions>();
  CLI::App* c = app.add_subcommand(
      "refine",
      "Bring every record of ACCRES within a tolerance of the deck's target at every period, ending at rest");
  CLI::Option* dir = c->add_option("DIR", options->dir, "Folder holding DATA and ACCRES (never modified)")
                         ->capture_default_str();
  addRecordOptions(*c, "refine", options->records, options->units, options->dt, options->target);
  c->add_option("--out", options->out,
                "Folder to write the refined records and refine.csv to, needed with --records "
                "[default: DIR/refined]");
  c->add_option("--tolerance", options->tolerancePercent,
                "Allowed deviation from the target at every period, in %")
      ->capture_default_str();
  c->add_option("--band", options->band, "Periods LO:HI to match, in s [default: the deck's grid range]");
  c->add_option("--per-decade", options->perDecade, "Periods per decade of the matched grid")
      ->capture_default_str();
  c->add_option("--damping", options->damping,
                "Damping ratios to match at once, comma-separated [default: the deck's matched damping]")
      ->delimiter(',');
  c->add_option(
       "--max-iterations", options->maxIterations,
       "Adjustments per motion in each pass at most; a motion that does not converge gets further passes")
      ->capture_default_str();
  c->add_option("--jobs", options->jobs, "Motions refined in parallel")->capture_default_str();
  c->add_option("--components", options->components,
                "2: consecutive motions (or --records files) are the two horizontal components of one "
                "ground motion");
  c->add_option("--measure", options->measure,
                "With --components 2: match each pair's rotd100 or rotd50 spectrum, or each component alone "
                "(each) [default: rotd100]");
  c->add_option("--correlation-limit", options->correlationLimit,
                "With --components 2: largest |correlation| of a pair's components before it is flagged "
                "[default: " +
                    significant(reportdata::srpRules().maxCorrelation, kRefineDigits) + ", NRC SRP 3.7.1]");
  c->add_flag("--json", options->json, "Print the report as JSON instead of the summary");
  c->add_flag_callback(
      "--no-keep-pulse", [options] { options->keepPulse = false; },
      "For a pulse-like set (pulse.toml beside the records): match the whole band, the pulse's periods "
      "too, instead of holding the pulse");
  c->add_option("--pulse-window", options->pulseWindow,
                "For a held pulse: periods within (Tp / W, Tp * W) are left to the pulse, the rest matched")
      ->capture_default_str();
  c->add_flag("--quiet,-q", options->quiet,
              "No progress on standard error (on a terminal one line rewritten as each motion is matched, "
              "else one line per motion)");
  c->footer(
      "Exit status: 0 every motion converged, 1 one did not (written in its best state), 2 usage "
      "error or bad input, " +
      std::to_string(kInterrupted) +
      " stopped by SIGINT or SIGTERM (nothing written, OUT left as it was; the motions not "
      "finished are named).");
  dispatch.bind(c, [options, dir]() {
    options->terminal = isatty(STDERR_FILENO) == 1;
    // Checked here, not by CLI11, so that DIR's help stays on its own line.
    if (dir->count() > 0 && !options->records.empty())
      throw CommandError("DIR and --records are two inputs; give one");
    return runRefine(*options, std::cout, std::cerr);
  });
}

}  // namespace gmtool
