// The held pulse over a sweep of near-fault records, and the classification's
// period against pulses of known period.
//
//   pulse_sweep ACCRES [--window W] [--no-hold | --along-period] [--extracted] [--tp T]
//               [--motion-samples N]             refinement holding the pulse
//   pulse_sweep ACCRES --periods                 the extracted period against faultwave's
//
// ACCRES: groundsim's motions of examples/groundsim/design-spectrum (the
// first two 20 s motions of 0.01 s are read, as tests/analysis reads them),
// or of another deck at 0.01 s whose motions have N samples each (2001
// unless given): the first 20 s of each of its first two are read.
//
// The sweep: faultwave's pulse (gamma 2.5) of 0.5, 1, 2, 3 and 5 s on both
// motions, phases 0 and 90°, from 2, 3 and 4 s at 2, 2.5 and 3 times the
// background's PGV (60 records), each superposed as pulse-like does and
// refined outside (Tp / W, W Tp), W 2 unless given, to its own spectrum
// smoothed over a fifth of a decade, band 0.05-10 s, 50 points, 5 % damping
// and tolerance, the pulse's wavelet held (analysis/pulse_hold.h) unless
// --no-hold, along period alone with --along-period (its fallbacks held
// the same way); --tp T runs the pulses of period T alone. The pulse held
// and measured is the one superposed, fitted near its own wavelet
// (analysis::fitPulseNear), or with --extracted the one Baker's
// classification extracts from the seed. A line per record: the pulse's
// PGV and period before and after so measured, the indicator, the change
// of the PGV and period the classification extracts (the same figures
// with --extracted), whether the match reports convergence and
// the true extremes of the ratio outside the window (the spectrum's own
// code, 1000 periods per decade, each extremum narrowed), how it was held,
// and the extracted wavelet's gamma and place before and after; then the
// counts.
//
// --periods: for pulses of 0.5 to 5 s (40 periods, gamma 1.5 to 3, phases 0
// to 135°, 2.5 times motion 1's PGV, from 2 s) alone and on motion 1, the classification's period against Tp:
// the largest and mean |error|.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "analysis/measures.h"
#include "analysis/oscillator.h"
#include "analysis/pulse_indicator.h"
#include "analysis/pulse_superposition.h"
#include "analysis/pulse_window.h"
#include "analysis/ratio_extrema.h"
#include "analysis/spectrum.h"
#include "faultwave/pulse_samples.h"

namespace {

constexpr double kDt = 0.01;
constexpr size_t kSamples = 2001;
constexpr double kDamping = 0.05, kTolerance = 0.05;
constexpr double kFirst = 0.05, kLast = 10.0;

double peakAbs(const std::vector<double>& v) {
  double peak = 0.0;
  for (double x : v) peak = std::max(peak, std::fabs(x));
  return peak;
}

std::vector<std::vector<double>> readMotions(const char* path, size_t motionSamples) {
  std::ifstream in(path);
  std::vector<std::vector<double>> out(2);
  for (std::vector<double>& m : out) {
    for (double value; m.size() < motionSamples && in >> value;) m.push_back(value);
    if (m.size() != motionSamples) {
      std::fprintf(stderr, "%s: fewer than two motions of %zu samples\n", path, motionSamples);
      std::exit(2);
    }
    m.resize(kSamples);
  }
  return out;
}

// faultwave's pulse at every sample from `arrival` s, cm/s2.
std::vector<double> pulseAcceleration(double amp, double tp, double gamma, double nu, double arrival) {
  const faultwave::PulseParameters p{amp, 1.0 / tp, gamma, nu, arrival, 0.0};
  const faultwave::PulseShape shape = faultwave::derivePulseShape(p);
  std::vector<double> acc(kSamples, 0.0);
  for (size_t i = 0; i < acc.size(); ++i) {
    const double tau = static_cast<double>(i) * kDt - arrival;
    if (tau >= 0.0 && tau <= shape.td) acc[i] = faultwave::pulseAt(p, shape, tau).acc;
  }
  return acc;
}

// The record's own spectrum smoothed over a fifth of a decade (the geometric
// mean 0.1 decade either side), as tests/analysis/pulse_window_test.cpp.
struct SmoothedTarget {
  std::vector<double> periods, sd;

  explicit SmoothedTarget(const std::vector<double>& acc) {
    constexpr int kPerDecade = 200, kHalf = 20;
    const std::vector<double> all = analysis::logSpacedPeriods(kFirst / 1.3, kLast * 1.3, kPerDecade);
    std::vector<double> logs;
    for (double t : all) logs.push_back(std::log(analysis::peakResponse(acc, kDt, t, kDamping).sd));
    for (size_t i = kHalf; i + kHalf < all.size(); ++i) {
      double s = 0.0;
      for (size_t j = i - kHalf; j <= i + kHalf; ++j) s += logs[j];
      periods.push_back(all[i]);
      sd.push_back(std::exp(s / (2 * kHalf + 1)));
    }
  }
  double operator()(double period, double) const { return analysis::interpolateLogLog(periods, sd, period); }
};

struct Case {
  double tp;
  size_t motion;
  double phase, arrival, amplitudeFactor;
};

struct Outcome {
  analysis::PulseClassification before, after;                    // the pulse held, as its hold measures it
  analysis::PulseClassification extractedBefore, extractedAfter;  // by the classification
  bool converged = false, held = false, alongPeriodOnly = false;
  double ratioMin = 1.0, ratioMax = 1.0;
};

enum class Hold { none, periodAndGamma, periodAlone };

constexpr double kGamma = 2.5;

Outcome refineCase(const std::vector<double>& background, const Case& c, double factor, Hold how,
                   bool extracted) {
  const double pgv = peakAbs(analysis::integrateTrapezoid(background, kDt));
  const std::vector<double> record = analysis::superposePulse(
      background, pulseAcceleration(c.amplitudeFactor * pgv, c.tp, kGamma, c.phase, c.arrival));
  const SmoothedTarget target(record);
  const analysis::PulseWindow window = analysis::pulseWindow(c.tp, factor);
  std::vector<analysis::MatchPoint> points;
  for (double t : analysis::logSpacedPeriods(kFirst, kLast, 50))
    points.push_back({t, kDamping, target(t, 0)});
  points = analysis::pointsOutsideWindow(points, window);
  const analysis::MatchBand band{kFirst, kLast, 1000, {kDamping}, target, 0.0};
  const auto bands = analysis::bandsOutsideWindow(band, window);
  const analysis::MatchSettings settings{kTolerance, 30, 1.0, peakAbs(record)};
  analysis::HeldMatch m{{}, false};
  const analysis::PulseHold hold =
      extracted ? analysis::PulseHold(record, kDt)
                : analysis::PulseHold(record, kDt, analysis::pulseWaveletAt(c.tp, kGamma, c.arrival, kDt));
  if (how == Hold::periodAndGamma)
    m = analysis::matchHoldingPulse(record, kDt, points, bands, settings, hold);
  else if (how == Hold::periodAlone)
    m = analysis::matchHoldingPulse(record, kDt, points, bands, settings, hold.alongPeriodOnly());
  else
    m.match = analysis::matchSpectrumInBands(record, kDt, points, bands, settings);
  const analysis::MatchResult& r = m.match;
  Outcome o;
  o.before = hold.measure(record);
  o.after = hold.measure(r.acc);
  o.extractedBefore = analysis::classifyPulse(analysis::integrateTrapezoid(record, kDt), kDt);
  o.extractedAfter = analysis::classifyPulse(analysis::integrateTrapezoid(r.acc, kDt), kDt);
  o.converged = r.converged;
  o.held = m.held;
  o.alongPeriodOnly = m.alongPeriodOnly;
  const auto psa = [&](double t) {
    const double w = 2.0 * std::numbers::pi / t;
    return target(t, kDamping) * w * w;
  };
  for (const analysis::MatchBand& b : bands) {
    const auto e = analysis::spectrumRatioExtrema(r.acc, kDt, kDamping, psa, b.first, b.last, 1000);
    o.ratioMin = std::min(o.ratioMin, e.lowest.ratio);
    o.ratioMax = std::max(o.ratioMax, e.highest.ratio);
  }
  return o;
}

// Runs f(i) for i in 0 .. n-1 on three threads (the machine's share).
template <class F>
void forEachOnThreads(size_t n, F f) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      for (size_t i = next++; i < n; i = next++) f(i);
    });
  for (std::thread& t : threads) t.join();
}

double change(double after, double before) { return after / before - 1.0; }

int sweep(const std::vector<std::vector<double>>& motions, double factor, Hold hold, bool extracted,
          double onlyTp) {
  std::vector<Case> cases;
  const double arrivals[][2] = {{2.0, 2.0}, {3.0, 2.5}, {4.0, 3.0}};
  for (double tp : {0.5, 1.0, 2.0, 3.0, 5.0})
    for (size_t m = 0; m < 2 && (onlyTp == 0.0 || tp == onlyTp); ++m)
      for (double phase : {0.0, 90.0})
        for (const auto& a : arrivals) cases.push_back({tp, m, phase, a[0], a[1]});
  std::vector<Outcome> out(cases.size());
  forEachOnThreads(cases.size(), [&](size_t i) {
    out[i] = refineCase(motions[cases[i].motion], cases[i], factor, hold, extracted);
  });

  std::printf("window factor %g, %s, the pulse %s\n", factor,
              hold == Hold::none          ? "no hold"
              : hold == Hold::periodAlone ? "the pulse's wavelet held along period alone"
                                          : "the pulse's wavelet held",
              extracted ? "extracted from the seed" : "given, fitted near its wavelet");
  std::printf(
      "tp motion phase arrival amp | pgv before after change | period before after change | "
      "indicator before after | extracted pgv, period change | converged min max | held | "
      "gamma, place s before after\n");
  int pgvOver = 0, periodOver = 0, converged = 0, wrongClaims = 0, weakened = 0, held = 0, alongPeriod = 0;
  int extractedOver = 0;
  double worstPgv = 0.0, worstPeriod = 0.0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const Outcome& o = out[i];
    const double dPgv = change(o.after.pulsePgv, o.before.pulsePgv);
    const double dPeriod = change(o.after.period, o.before.period);
    const double xPgv = change(o.extractedAfter.pulsePgv, o.extractedBefore.pulsePgv);
    const double xPeriod = change(o.extractedAfter.period, o.extractedBefore.period);
    extractedOver += std::fabs(xPgv) > 0.10 || std::fabs(xPeriod) > 0.05;
    const bool within = o.ratioMin >= 1.0 - kTolerance - 1e-3 && o.ratioMax <= 1.0 + kTolerance + 1e-3;
    pgvOver += std::fabs(dPgv) > 0.10;
    periodOver += std::fabs(dPeriod) > 0.05;
    converged += o.converged;
    held += o.held;
    alongPeriod += o.alongPeriodOnly;
    wrongClaims += o.converged && !within;
    weakened += o.before.indicator > analysis::kPulseLikeIndicator &&
                !(o.after.indicator > analysis::kPulseLikeIndicator);
    worstPgv = std::max(worstPgv, std::fabs(dPgv));
    worstPeriod = std::max(worstPeriod, std::fabs(dPeriod));
    std::printf(
        "%.1f %zu %2.0f %.0f %.1f | %7.2f %7.2f %+6.1f%% | %.3f %.3f %+5.1f%% | %.4f %.4f | %+6.1f%% "
        "%+5.1f%% | "
        "%s %.3f %.3f | %s | %.2f %.2f %.2f %.2f\n",
        c.tp, c.motion + 1, c.phase, c.arrival, c.amplitudeFactor, o.before.pulsePgv, o.after.pulsePgv,
        100.0 * dPgv, o.before.period, o.after.period, 100.0 * dPeriod, o.before.indicator, o.after.indicator,
        100.0 * xPgv, 100.0 * xPeriod, o.converged ? "yes" : "no ", o.ratioMin, o.ratioMax,
        o.alongPeriodOnly ? "held along period"
        : o.held          ? "held"
                          : "-",
        o.before.wavelet.gamma, o.after.wavelet.gamma, static_cast<double>(o.before.wavelet.centre) * kDt,
        static_cast<double>(o.after.wavelet.centre) * kDt);
  }
  std::printf(
      "records %zu: pulse PGV changed > 10 %% in %d (worst %.1f %%), period > 5 %% in %d (worst %.1f %%), "
      "indicator fell below 0.85 in %d; converged %d, of which outside the tolerance by the "
      "independent search %d; the pulse held in %d (along period alone in %d); the extracted pulse's PGV "
      "beyond 10 %% or period beyond 5 %% in %d\n",
      cases.size(), pgvOver, 100.0 * worstPgv, periodOver, 100.0 * worstPeriod, weakened, converged,
      wrongClaims, held, alongPeriod, extractedOver);
  return 0;
}

int periods(const std::vector<double>& background) {
  constexpr int kPeriods = 40;
  struct Known {
    double tp, gamma, phase;
    bool onBackground;
  };
  std::vector<Known> known;
  for (int k = 0; k < kPeriods; ++k) {
    // Spread over the decade by the golden ratio's multiples, so that they
    // fall anywhere between the classification's grid periods.
    const double share = std::fmod(static_cast<double>(k) * 0.6180339887498949, 1.0);
    const double tp = 0.5 * std::pow(10.0, share);
    const double gamma = 1.5 + 1.5 * static_cast<double>(k % 7) / 6.0;
    const double phase = 45.0 * static_cast<double>(k % 4);
    known.push_back({tp, gamma, phase, false});
    known.push_back({tp, gamma, phase, true});
  }
  // As the sweep's middle amplitude: 2.5 times the background's PGV.
  const double amplitude = 2.5 * peakAbs(analysis::integrateTrapezoid(background, kDt));
  std::vector<double> errors(known.size());
  forEachOnThreads(known.size(), [&](size_t i) {
    const Known& k = known[i];
    const double arrival = 2.0;
    if (arrival + k.gamma * k.tp > 0.9 * static_cast<double>(kSamples - 1) * kDt) {
      errors[i] = std::nan("");
      return;
    }
    std::vector<double> acc = pulseAcceleration(amplitude, k.tp, k.gamma, k.phase, arrival);
    if (k.onBackground) acc = analysis::superposePulse(background, acc);
    errors[i] = analysis::classifyPulse(analysis::integrateTrapezoid(acc, kDt), kDt).period / k.tp - 1.0;
  });
  for (int on = 0; on < 2; ++on) {
    double worst = 0.0, sum = 0.0;
    int n = 0;
    for (size_t i = 0; i < known.size(); ++i) {
      if (known[i].onBackground != (on == 1) || std::isnan(errors[i])) continue;
      std::printf("%s Tp %.3f gamma %.2f phase %3.0f: period error %+.2f %%\n", on ? "on motion 1" : "alone",
                  known[i].tp, known[i].gamma, known[i].phase, 100.0 * errors[i]);
      worst = std::max(worst, std::fabs(errors[i]));
      sum += std::fabs(errors[i]);
      ++n;
    }
    std::printf("%s: %d pulses, period error largest %.2f %%, mean %.2f %%\n",
                on ? "pulse on motion 1" : "pulse alone", n, 100.0 * worst, 100.0 * sum / n);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(
        stderr,
        "usage: pulse_sweep ACCRES [--periods] [--window W] [--no-hold | --along-period] [--extracted] "
        "[--tp T] "
        "[--motion-samples N]\n");
    return 2;
  }
  double window = 2.0, onlyTp = 0.0;
  size_t motionSamples = kSamples;
  Hold hold = Hold::periodAndGamma;
  bool periodsOnly = false, extracted = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--periods")
      periodsOnly = true;
    else if (a == "--no-hold")
      hold = Hold::none;
    else if (a == "--along-period")
      hold = Hold::periodAlone;
    else if (a == "--extracted")
      extracted = true;
    else if (a == "--window" && i + 1 < argc)
      window = std::atof(argv[++i]);
    else if (a == "--tp" && i + 1 < argc)
      onlyTp = std::atof(argv[++i]);
    else if (a == "--motion-samples" && i + 1 < argc && std::atol(argv[i + 1]) >= static_cast<long>(kSamples))
      motionSamples = static_cast<size_t>(std::atol(argv[++i]));
    else {
      std::fprintf(stderr, "pulse_sweep: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  const auto motions = readMotions(argv[1], motionSamples);
  return periodsOnly ? periods(motions[0]) : sweep(motions, window, hold, extracted, onlyTp);
}
