#include "gmtool/refine.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <thread>

#include "analysis/oscillator.h"
#include "analysis/spectral_matching.h"
#include "analysis/spectrum.h"
#include "gmtool/commands.h"
#include "runfiles/accres.h"
#include "runfiles/atomic_write.h"
#include "runfiles/deck_load.h"
#include "runfiles/deck_target.h"
#include "runfiles/file_bytes.h"
#include "runfiles/input_error.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

// The shortest period a record resolves: four samples per cycle (half the
// Nyquist period), below which the sampled wavelet is no longer a cosine.
constexpr double kSamplesPerShortestPeriod = 4.0;
// Files refine writes; an existing OUT may hold these and nothing else.
constexpr const char* kAccres = "ACCRES";
constexpr const char* kCsv = "refine.csv";
// A copy of the deck beside the refined records makes OUT a run folder of its
// own, which report and export read like any other.
constexpr const char* kDeck = "DATA";

// The check grid is this many times as dense as the solved one.
constexpr int kCheckDensity = 4;

// Damping correction of a spectrum, eta = sqrt(10 / (5 + xi)) >= 0.55 with xi
// in % (EN 1998-1:2004, 3.2.2.2(3), expression 3.6): the target at a damping
// other than the deck's is the deck's target times eta(xi) / eta(deck).
double dampingCorrection(double ratio) { return std::max(0.55, std::sqrt(10.0 / (5.0 + 100.0 * ratio))); }

double parseNumber(std::string_view text, const std::string& what) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    throw CommandError(what + ": \"" + std::string(text) + "\" is not a number");
  return value;
}

struct Band {
  double lo, hi;
};

Band chooseBand(const RefineOptions& o, const groundsim::MotionProblem& p) {
  if (!o.band) return {p.tper(1), p.tper(p.nper)};
  const std::string& text = *o.band;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) throw CommandError("--band: give it as LO:HI in s, for example 0.05:3");
  const Band b{parseNumber(std::string_view(text).substr(0, colon), "--band"),
               parseNumber(std::string_view(text).substr(colon + 1), "--band")};
  if (!(b.lo > 0.0 && b.hi > b.lo)) throw CommandError("--band: need 0 < LO < HI, got " + text);
  return b;
}

std::string seconds(double t) {
  std::ostringstream s;
  s << t;
  return s.str();
}

// Everything checked before any work: the deck, the records and the options.
struct Job {
  runfiles::LoadedDeck deck;
  std::vector<runfiles::Motion> seeds;
  std::vector<double> periods, dampings;
  std::vector<analysis::MatchPoint> points;
  // Where the result is checked: between the periods solved on, a spectrum
  // can dip where two peaks of an oscillator trade places.
  std::vector<analysis::MatchPoint> checks;
  fs::path out;
};

void checkOptions(const RefineOptions& o) {
  if (!(o.tolerancePercent > 0.0) || !std::isfinite(o.tolerancePercent))
    throw CommandError("--tolerance must be a positive percentage, got " + seconds(o.tolerancePercent));
  if (o.perDecade < 1) throw CommandError("--per-decade must be at least 1");
  if (o.maxIterations < 1) throw CommandError("--max-iterations must be at least 1");
  if (o.jobs < 1) throw CommandError("--jobs must be at least 1");
  for (double d : o.damping)
    if (!(d > 0.0 && d < 1.0)) throw CommandError("--damping: " + seconds(d) + " is not a ratio in (0, 1)");
}

// OUT is replaced whole, so it must not be DIR, hold DIR, or hold anything
// but an earlier refinement.
void checkOut(const fs::path& out, const fs::path& dir) {
  std::error_code ec;
  const fs::path o = fs::weakly_canonical(out, ec), d = fs::weakly_canonical(dir, ec);
  for (fs::path p = d; !p.empty(); p = p.parent_path()) {
    if (p == o)
      throw CommandError(out.string() + ": the output folder may not be, or contain, " + dir.string());
    if (p == p.parent_path()) break;
  }
  if (!fs::exists(out, ec)) return;
  if (!fs::is_directory(out, ec)) throw CommandError(out.string() + ": exists and is not a folder");
  for (const fs::directory_entry& e : fs::directory_iterator(out, ec)) {
    const std::string name = e.path().filename().string();
    if (name != kAccres && name != kCsv && name != kDeck)
      throw CommandError(out.string() + ": holds " + name +
                         ", which refine did not write; choose a new folder");
  }
}

// The target's peak displacement at every period, for every damping.
std::vector<analysis::MatchPoint> matchPoints(const Job& job, const std::vector<double>& periods) {
  const groundsim::MotionProblem& p = *job.deck.problem;
  std::vector<double> psa;
  try {
    psa = runfiles::targetPsa(job.deck, periods);
  } catch (const runfiles::InputError& e) {
    throw CommandError(e.what());
  }
  std::vector<analysis::MatchPoint> points;
  for (double d : job.dampings) {
    const double scale = dampingCorrection(d) / dampingCorrection(p.damp(1));
    for (size_t i = 0; i < periods.size(); ++i) {
      const double w = 2.0 * std::numbers::pi / periods[i];
      points.push_back({periods[i], d, scale * psa[i] * runfiles::kDeckGravity / (w * w)});
    }
  }
  return points;
}

// The solved grid made kCheckDensity times as dense, and the deck's own grid
// periods within the band, which report shows.
std::vector<double> checkPeriods(Band band, int perDecade, const groundsim::MotionProblem& p) {
  std::vector<double> periods = analysis::logSpacedPeriods(band.lo, band.hi, kCheckDensity * perDecade);
  for (int i = 1; i <= p.nper; ++i)
    if (p.tper(i) >= band.lo && p.tper(i) <= band.hi) periods.push_back(p.tper(i));
  return periods;
}

Job prepare(const RefineOptions& o) {
  checkOptions(o);
  Job job;
  try {
    job.deck = runfiles::loadDeck(o.dir / "DATA");
    if (job.deck.motions < 1) throw CommandError((o.dir / "DATA").string() + ": the deck writes no motions");
    if (!runfiles::hasTarget(job.deck))
      throw CommandError((o.dir / "DATA").string() + ": the deck has no target points (nresp is 0)");
    job.seeds = runfiles::readAccres(o.dir / kAccres, job.deck.samplesPerMotion, job.deck.motions);
  } catch (const runfiles::InputError& e) {
    throw CommandError(e.what());
  }
  const groundsim::MotionProblem& p = *job.deck.problem;
  const Band band = chooseBand(o, p);
  const double shortest = kSamplesPerShortestPeriod * p.dt;
  if (band.lo < shortest)
    throw CommandError("period " + seconds(band.lo) + " s is shorter than 4 dt = " + seconds(shortest) +
                       " s, which the record cannot resolve; use --band from " + seconds(shortest) + " s");
  const double first = p.xresp(1), last = p.xresp(p.nresp);
  if (band.lo < first || band.hi > last)
    throw CommandError("the band " + seconds(band.lo) + "-" + seconds(band.hi) +
                       " s is not covered by the target, which runs from " + seconds(first) + " to " +
                       seconds(last) + " s");
  job.periods = analysis::logSpacedPeriods(band.lo, band.hi, o.perDecade);
  job.dampings = o.damping.empty() ? std::vector<double>{p.damp(1)} : o.damping;
  if (!(p.damp(1) > 0.0 && p.damp(1) < 1.0))
    throw CommandError("the deck's damping " + seconds(p.damp(1)) + " is not a ratio in (0, 1)");

  job.points = matchPoints(job, job.periods);
  job.checks = matchPoints(job, checkPeriods(band, o.perDecade, p));
  for (size_t m = 0; m < job.seeds.size(); ++m) {
    bool allZero = true;
    // readAccres has refused every sample that is not a finite number.
    for (const double a : job.seeds[m]) allZero = allZero && a == 0.0;
    if (allZero) throw CommandError("motion " + std::to_string(m + 1) + " is all zeros: nothing to match");
  }
  job.out = o.out ? *o.out : o.dir / "refined";
  checkOut(job.out, o.dir);
  return job;
}

std::vector<double> peaksOf(const runfiles::Motion& acc, double dt, const Job& job) {
  std::vector<double> sd;
  sd.reserve(job.points.size());
  for (const analysis::MatchPoint& m : job.points)
    sd.push_back(analysis::peakResponse(acc, dt, m.period, m.damping).sd);
  return sd;
}

std::vector<double> targetsOf(const Job& job) {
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

}  // namespace

RefineReport refineRun(const RefineOptions& o) {
  const Job job = prepare(o);
  const double dt = job.deck.problem->dt;
  const double tolerance = o.tolerancePercent / 100.0;
  const std::vector<double> targets = targetsOf(job);

  std::vector<analysis::MatchResult> results(job.seeds.size());
  forEachMotion(job.seeds.size(), o.jobs, [&](size_t m) {
    try {
      results[m] = analysis::matchSpectrumChecked(job.seeds[m], dt, job.points, job.checks,
                                                  {tolerance, o.maxIterations, 1.0, job.deck.problem->pga});
    } catch (const std::invalid_argument& e) {
      throw CommandError("motion " + std::to_string(m + 1) + ": " + e.what());
    }
  });

  std::vector<runfiles::Motion> refined;
  for (analysis::MatchResult& r : results) refined.push_back(std::move(r.acc));
  runfiles::StagedDirectory staged(job.out);
  std::vector<runfiles::Motion> written;
  try {
    runfiles::writeFileAtomically(staged.path() / kDeck, runfiles::readFileBytes(o.dir / kDeck));
    runfiles::writeFileAtomically(staged.path() / kAccres, runfiles::formatAccres(refined));
    // The report describes the records as written, rounded to the layout.
    written = runfiles::readAccres(staged.path() / kAccres, job.deck.samplesPerMotion, job.deck.motions);
  } catch (const runfiles::InputError& e) {
    throw CommandError(e.what());
  }

  RefineReport report{job.periods, job.dampings, {}, job.out, job.deck.samplesPerMotion};
  report.motions.resize(written.size());
  forEachMotion(written.size(), o.jobs, [&](size_t m) {
    MotionRefinement& r = report.motions[m];
    r.fitBefore = analysis::spectralFit(peaksOf(job.seeds[m], dt, job), targets, tolerance);
    r.fitAfter = analysis::spectralFit(peaksOf(written[m], dt, job), targets, tolerance);
    r.before = analysis::measureRecord(job.seeds[m], dt, runfiles::kDeckGravity);
    r.after = analysis::measureRecord(written[m], dt, runfiles::kDeckGravity);
    r.iterations = results[m].iterations;
    r.converged =
        r.fitAfter.withinShare == 1.0 && analysis::worstDeviation(written[m], dt, job.checks) <= tolerance;
  });
  try {
    runfiles::writeFileAtomically(staged.path() / kCsv, refineCsv(report));
    staged.commit();
  } catch (const runfiles::InputError& e) {
    throw CommandError(e.what());
  }
  return report;
}

namespace {

std::string number(double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}

// Column groups of the CSV, once for "before" and once for "after".
void appendPhase(std::string& row, const analysis::SpectralFit& f, const analysis::RecordMeasures& m) {
  for (double v : {f.ratioMin, f.ratioMax, f.rmsLogRatio, f.withinShare, m.pga, m.pgv, m.pgd, m.vEnd, m.dEnd,
                   m.arias, m.d5_95}) {
    row += ',';
    row += number(v);
  }
}

constexpr const char* kPhaseColumns[] = {"ratio_min", "ratio_max", "rms_ln_ratio", "within_share",
                                         "pga_cm_s2", "pgv_cm_s",  "pgd_cm",       "v_end_cm_s",
                                         "d_end_cm",  "arias_m_s", "d5_95_s"};

nlohmann::json phaseJson(const analysis::SpectralFit& f, const analysis::RecordMeasures& m) {
  const double values[] = {f.ratioMin, f.ratioMax, f.rmsLogRatio, f.withinShare, m.pga,  m.pgv,
                           m.pgd,      m.vEnd,     m.dEnd,        m.arias,       m.d5_95};
  nlohmann::json j;
  for (size_t i = 0; i < std::size(values); ++i) j[kPhaseColumns[i]] = values[i];
  return j;
}

}  // namespace

std::string refineCsv(const RefineReport& report) {
  std::string csv = "motion,iterations,converged";
  for (const char* phase : {"before_", "after_"})
    for (const char* c : kPhaseColumns) csv += std::string(",") + phase + c;
  csv += "\n";
  for (size_t m = 0; m < report.motions.size(); ++m) {
    const MotionRefinement& r = report.motions[m];
    std::string row =
        std::to_string(m + 1) + "," + std::to_string(r.iterations) + "," + (r.converged ? "yes" : "no");
    appendPhase(row, r.fitBefore, r.before);
    appendPhase(row, r.fitAfter, r.after);
    csv += row + "\n";
  }
  return csv;
}

std::string refineJson(const RefineReport& report, double tolerancePercent) {
  nlohmann::json j;
  j["out"] = report.out.string();
  j["tolerance_percent"] = tolerancePercent;
  j["periods"] = {
      {"first", report.periods.front()}, {"last", report.periods.back()}, {"count", report.periods.size()}};
  j["damping"] = report.dampings;
  j["motions"] = nlohmann::json::array();
  for (size_t m = 0; m < report.motions.size(); ++m) {
    const MotionRefinement& r = report.motions[m];
    j["motions"].push_back({{"motion", m + 1},
                            {"iterations", r.iterations},
                            {"converged", r.converged},
                            {"before", phaseJson(r.fitBefore, r.before)},
                            {"after", phaseJson(r.fitAfter, r.after)}});
  }
  return j.dump(2) + "\n";
}

int runRefine(const RefineOptions& o, std::ostream& out, std::ostream& err) {
  const RefineReport report = refineRun(o);
  int status = kSuccess;
  for (size_t m = 0; m < report.motions.size(); ++m) {
    const MotionRefinement& r = report.motions[m];
    if (r.converged) continue;
    status = kProblemFound;
    err << "gmtool refine: motion " + std::to_string(m + 1) + " did not converge (at most " << o.maxIterations
        << " adjustments in each pass): " << number(100.0 * r.fitAfter.withinShare)
        << " % of the points within " << number(o.tolerancePercent) << " %, ratio "
        << number(r.fitAfter.ratioMin) << " to " << number(r.fitAfter.ratioMax)
        << "; written in its best state\n";
  }
  if (o.json) {
    out << refineJson(report, o.tolerancePercent);
    return status;
  }
  out << "refined " << report.motions.size() << " motions of " << report.samples
      << " samples: " << report.periods.size() << " periods from " << number(report.periods.front()) << " to "
      << number(report.periods.back()) << " s";
  if (report.dampings.size() > 1) out << " at " << report.dampings.size() << " dampings";
  out << ", tolerance " << number(o.tolerancePercent) << " %\n"
      << "motion  ratio before      ratio after       within  iterations\n";
  for (size_t m = 0; m < report.motions.size(); ++m) {
    const MotionRefinement& r = report.motions[m];
    char line[160];
    std::snprintf(line, sizeof line, "%6zu  %6.3f - %6.3f   %6.3f - %6.3f   %5.1f %%  %d%s\n", m + 1,
                  r.fitBefore.ratioMin, r.fitBefore.ratioMax, r.fitAfter.ratioMin, r.fitAfter.ratioMax,
                  100.0 * r.fitAfter.withinShare, r.iterations, r.converged ? "" : "  not converged");
    out << line;
  }
  out << "written: " << (report.out / kAccres).string() << ", " << (report.out / kCsv).string() << "\n";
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
  c->add_option("--max-iterations", options->maxIterations, "Adjustments per motion at most")
      ->capture_default_str();
  c->add_option("--jobs", options->jobs, "Motions refined in parallel")->capture_default_str();
  c->add_flag("--json", options->json, "Print the report as JSON instead of the summary");
  dispatch.bind(c, [options]() { return runRefine(*options, std::cout, std::cerr); });
}

}  // namespace gmtool
