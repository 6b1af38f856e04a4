#include "gmtool/refine.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>

#include "analysis/oscillator.h"
#include "deckinspection/deck_target.h"
#include "gmtool/commands.h"
#include "gmtool/refine_job.h"
#include "gmtool/refine_output.h"
#include "recordfiles/file_bytes.h"

namespace gmtool {
namespace {

std::vector<double> peaksOf(const recordfiles::Motion& acc, double dt, const RefineJob& job) {
  std::vector<double> sd;
  sd.reserve(job.points.size());
  for (const analysis::MatchPoint& m : job.points)
    sd.push_back(analysis::peakResponse(acc, dt, m.period, m.damping).sd);
  return sd;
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
  const analysis::BandExtremes band = analysis::bandExtremes(acc, dt, job.band);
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

// Runs body(m) for m = 0 .. count - 1 on `jobs` threads; each m exactly once.
template <class Body>
void forEachMotion(size_t count, int jobs, Body body) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto work = [&] {
    for (size_t m; (m = next++) < count;) {
      try {
        body(m);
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
}

std::vector<analysis::MatchResult> matchEveryMotion(const RefineJob& job, const RefineOptions& o) {
  const analysis::MatchSettings settings{o.tolerancePercent / 100.0, o.maxIterations, 1.0,
                                         job.deck.problem->pga};
  std::vector<analysis::MatchResult> results(job.seeds.size());
  forEachMotion(job.seeds.size(), o.jobs, [&](size_t m) {
    try {
      results[m] =
          analysis::matchSpectrumChecked(job.seeds[m], job.deck.problem->dt, job.points, job.band, settings);
    } catch (const std::invalid_argument& e) {
      throw CommandError("motion " + std::to_string(m + 1) + ": " + e.what());
    }
  });
  return results;
}

}  // namespace

RefineReport refineRun(const RefineOptions& o) {
  RefineJob job = prepareRefineJob(o);
  const double dt = job.deck.problem->dt;
  const double tolerance = o.tolerancePercent / 100.0;
  const std::vector<double> targets = targetsOf(job);
  std::vector<analysis::MatchResult> results = matchEveryMotion(job, o);

  std::vector<recordfiles::Motion> refined;
  for (analysis::MatchResult& r : results) refined.push_back(std::move(r.acc));
  job.out.write(std::string(kDeckFile), recordfiles::readFileBytes(o.dir / kDeckFile));
  // The report describes the records as written, rounded to the layout.
  const std::vector<recordfiles::Motion> written =
      recordfiles::readAccres(job.out.write(std::string(kRecordsFile), recordfiles::formatAccres(refined)),
                              job.deck.samplesPerMotion, job.deck.motions);

  RefineReport report{job.periods, job.dampings, {}, job.out.path(), job.deck.samplesPerMotion};
  report.motions.resize(written.size());
  forEachMotion(written.size(), o.jobs, [&](size_t m) {
    MotionRefinement& r = report.motions[m];
    std::tie(r.fitBefore, r.extremesBefore) = bandFit(job.seeds[m], dt, job, targets, tolerance);
    std::tie(r.fitAfter, r.extremesAfter) = bandFit(written[m], dt, job, targets, tolerance);
    r.before = analysis::measureRecord(job.seeds[m], dt, deckinspection::kDeckGravity);
    r.after = analysis::measureRecord(written[m], dt, deckinspection::kDeckGravity);
    r.husidMaxDiff = analysis::husidMaxDifference(written[m], job.seeds[m], dt);
    r.fourier = analysis::fourierAmplitudeRatio(written[m], job.seeds[m], dt, job.periods.front(),
                                                job.periods.back());
    r.iterations = results[m].iterations;
    // Converged: no extremum anywhere in the band outside the tolerance.
    r.converged = r.fitAfter.withinShare == 1.0 && 1.0 - r.fitAfter.ratioMin <= tolerance &&
                  r.fitAfter.ratioMax - 1.0 <= tolerance;
  });
  job.out.write(std::string(kRefineTable), refineCsv(report));
  job.out.commit();
  return report;
}

int runRefine(const RefineOptions& o, std::ostream& out, std::ostream& err) {
  const RefineReport report = refineRun(o);
  int status = kSuccess;
  for (size_t m = 0; m < report.motions.size(); ++m) {
    if (report.motions[m].converged) continue;
    status = kProblemFound;
    err << "gmtool refine: " << nonConvergence(m + 1, report.motions[m], o) << '\n';
  }
  out << (o.json ? refineJson(report, o.tolerancePercent) : refineSummary(report, o.tolerancePercent));
  return status;
}

void addRefineCommand(CLI::App& app, Dispatcher& dispatch) {
  auto options = std::make_shared<RefineOptions>();
  CLI::App* c = app.add_subcommand(
      "refine",
      "Bring every record of ACCRES within a tolerance of the deck's target at every period, ending at rest");
  c->add_option("DIR", options->dir, "Folder holding DATA and ACCRES (never modified)")
      ->capture_default_str();
  c->add_option("--out", options->out,
                "Folder to write the refined ACCRES and refine.csv to [default: DIR/refined]");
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
  c->add_flag("--json", options->json, "Print the report as JSON instead of the summary");
  dispatch.bind(c, [options]() { return runRefine(*options, std::cout, std::cerr); });
}

}  // namespace gmtool
