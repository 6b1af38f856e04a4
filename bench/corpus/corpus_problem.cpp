#include "corpus_problem.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string_view>

#include "problem/design_target.h"
#include "problem/problem_checks.h"
#include "problem/problem_file.h"

namespace corpus {
namespace {

constexpr int kProblems = 240;
// One problem in this many is the reference case the timing goal names: a
// 20 s, 2001-sample motion at 0.01 s over 0.04 - 4 s.
constexpr int kReferenceEvery = 6;
// The El Centro record lasts 40 s (4000 samples at 0.01 s).
constexpr double kElCentroDuration = 40.0;

// Uniform in [0, 1) from the top 53 bits, so the corpus is the same with
// any standard library (its distributions are not portable).
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
  double logBetween(double lo, double hi) { return lo * std::pow(hi / lo, unit()); }
  template <class T, size_t N>
  T pick(const std::array<T, N>& a) {
    return a[static_cast<size_t>(unit() * N)];
  }

 private:
  std::mt19937_64 engine_;
};

// v rounded to `digits` decimals, so the problem files read as typed.
double rounded(double v, int digits) {
  const double f = std::pow(10.0, digits);
  return std::round(v * f) / f;
}

// v to `digits` significant digits, so a point fits its deck field.
double significant(double v, int digits) {
  return rounded(v, digits - 1 - static_cast<int>(std::floor(std::log10(std::abs(v)))));
}

std::string text(double v) {
  std::array<char, 32> b{};
  return std::string(b.data(), std::to_chars(b.data(), b.data() + b.size(), v).ptr);
}

// [target] as points of pseudo-acceleration in g, at the periods a design
// target is written at, so that log-log interpolation follows the shape.
std::string psaPoints(double lo, double hi, double (*shape)(double, const std::array<double, 5>&),
                      const std::array<double, 5>& p) {
  std::string s = "[target]\nquantity = \"psa\"\npoints = [";
  for (double t : problem::designPeriods(lo, hi, {}, 1010)) {
    s += '[';
    s += text(significant(t, 5));
    s += ", ";
    s += text(significant(shape(t, p), 5));
    s += "], ";
  }
  return s + "]\n";
}

// A soft site's amplification: one narrow peak (a log-normal bump of width
// p[3] in ln T) at the site period p[1], p[2] times the pga p[0], falling off
// beyond three site periods.
double softSoil(double t, const std::array<double, 5>& p) {
  const double x = std::log(t / p[1]) / p[3];
  return p[0] * (1.0 + (p[2] - 1.0) * std::exp(-0.5 * x * x)) / (1.0 + std::pow(t / (3.0 * p[1]), 2.0));
}

// A smooth uniform-hazard-like shape: pga p[0] at short periods, rising to
// p[2] times it past p[1], decaying as T^-p[4] beyond p[3].
double uniformHazard(double t, const std::array<double, 5>& p) {
  const double x2 = (t / p[1]) * (t / p[1]);
  return p[0] * (1.0 + (p[2] - 1.0) * x2 / (1.0 + x2)) / (1.0 + std::pow(t / p[3], p[4]));
}

struct Target {
  std::string family, toml;
  double pga = 0.0;  // g; 0: the design spectrum's own
};

Target designEc8(Draw& d, double damping) {
  const int type = d.unit() < 0.5 ? 1 : 2;
  const char ground = "ABCDE"[static_cast<size_t>(d.unit() * 5)];
  const double ag = rounded(d.between(0.1, 0.4), 2);
  return {"ec8-" + std::to_string(type) + "-" + ground,
          "[target]\ndesign = \"EC8\"\ntype = " + std::to_string(type) + "\nground = \"" + ground +
              "\"\nag = " + text(ag) + "\ndamping = " + text(damping) + "\n",
          0.0};
}

Target designAsce7(Draw& d) {
  const double sds = rounded(d.between(0.4, 1.5), 2);
  const double sd1 = rounded(sds * d.between(0.25, 0.9), 2);
  const double tl = d.pick(std::array{4.0, 6.0, 8.0, 12.0});
  return {"asce7",
          "[target]\ndesign = \"ASCE7\"\nsds = " + text(sds) + "\nsd1 = " + text(sd1) + "\ntl = " + text(tl) +
              "\n",
          0.0};
}

Target pointsTarget(Draw& d, bool soft, double lo, double hi) {
  const double pga = rounded(d.between(0.1, 0.5), 2);
  if (soft) {
    const std::array<double, 5> p{pga, rounded(d.logBetween(0.5, 2.0), 2), rounded(d.between(3.0, 4.5), 2),
                                  rounded(d.between(0.15, 0.3), 2), 0.0};
    return {"soft-soil", psaPoints(lo, hi, softSoil, p), pga};
  }
  const std::array<double, 5> p{pga, rounded(d.between(0.03, 0.08), 3), rounded(d.between(2.2, 3.0), 2),
                                rounded(d.between(0.3, 1.0), 2), rounded(d.between(1.0, 2.0), 2)};
  return {"uniform-hazard", psaPoints(lo, hi, uniformHazard, p), pga};
}

// [envelope] scaled to the duration, as engineers shape a record's build-up,
// strong part and decay.
std::string envelopeToml(const std::string& shape, double duration) {
  std::string s = "[envelope]\nshape = \"" + shape + "\"\n";
  if (shape == "trapezoid")
    return s + "rise = " + text(rounded(0.1 * duration, 1)) +
           "\nlevel = " + text(rounded(0.5 * duration, 1)) + "\n";
  if (shape == "rise-decay")
    return s + "rise = " + text(rounded(0.1 * duration, 1)) +
           "\nlevel = " + text(rounded(0.3 * duration, 1)) + "\ndecay = " + text(rounded(5.0 / duration, 3)) +
           "\npower = 2\n";
  if (shape == "exponential") {
    // a(t) = A (exp(-alpha t) - exp(-beta t)), A chosen for a peak of 1.
    const double alpha = rounded(3.0 / duration, 3), beta = 4.0 * alpha;
    const double tPeak = std::log(beta / alpha) / (beta - alpha);
    const double amplitude = 1.0 / (std::exp(-alpha * tPeak) - std::exp(-beta * tPeak));
    return s + "amplitude = " + text(rounded(amplitude, 3)) + "\ndecay = " + text(alpha) +
           "\ngrowth = " + text(beta) + "\n";
  }
  return s;
}

std::string problemToml(const CorpusProblem& c, const Target& target, double seedValue, int cycles) {
  std::string s = "title = \"Corpus problem " + std::to_string(c.id) + ": " + target.family + ", " +
                  c.envelope + "\"\n\n[motion]\ndt = " + text(c.deckDt) + "\nduration = " + text(c.duration) +
                  "\n";
  if (target.pga > 0.0) s += "pga = " + text(target.pga) + "\n";
  s += "seed = " + text(seedValue) + "\ncount = " + std::to_string(c.components) +
       "\ncycles = " + std::to_string(cycles) + "\ndamping = " + text(c.damping) + "\n\n" +
       envelopeToml(c.envelope, c.duration) + "\n[grid]\nfirst = " + text(c.bandLo) +
       "\nlast = " + text(c.bandHi) + "\ncount = 60\n\n" + target.toml;
  return s;
}

// The problem file passes the checks gmtool deck makes.
bool passesChecks(const std::string& toml) {
  try {
    problem::checkProblem(problem::parseProblem(toml));
    return true;
  } catch (const problem::ProblemError&) {
    return false;
  }
}

// The problem with its deck at the problem's step or, where groundsim's
// record length (8000 samples, with two longest periods of lead) refuses
// it, at twice or four times the step; false when none passes.
bool settleDeck(CorpusProblem& c, const Target& target, double seedValue, int cycles) {
  for (double factor : {1.0, 2.0, 4.0}) {
    c.deckDt = c.dt * factor;
    c.problemToml = problemToml(c, target, seedValue, cycles);
    if (passesChecks(c.problemToml)) return true;
  }
  return false;
}

CorpusProblem drawShape(Draw& d, int id, int components) {
  CorpusProblem c;
  c.id = id;
  c.components = components;
  c.envelope = std::array<std::string, 4>{"stationary", "trapezoid", "exponential",
                                          "rise-decay"}[static_cast<size_t>(id % 4)];
  // Seeds in fives, out of step with the envelopes' fours: groundsim's
  // motion as it is (twice), halved, doubled, and the recorded motion (for
  // a pair, one component, groundsim's as it is instead).
  const size_t seedKind = static_cast<size_t>(id % 5);
  c.seed = seedKind == 4 && components == 1 ? SeedSource::elCentro : SeedSource::groundsim;
  c.seedFactor = std::array{1.0, 1.0, 0.5, 2.0, 1.0}[seedKind];
  if (id % kReferenceEvery == 0) {
    c.dt = 0.01, c.duration = 20.0, c.bandLo = 0.04, c.bandHi = 4.0;
  } else {
    c.dt = d.pick(std::array{0.005, 0.01, 0.02});
    // The band starts at or above four steps, the shortest period a record resolves.
    const std::array<double, 4> starts{0.02, 0.03, 0.05, 0.1};
    do c.bandLo = d.pick(starts);
    while (c.bandLo < 4.0 * c.dt - 1e-12);
    c.bandHi = d.pick(std::array{2.0, 3.0, 4.0, 5.0, 10.0});
    // Long periods need a record several of them long.
    c.duration =
        std::round(d.logBetween(std::max(10.0, 2.5 * c.bandHi), components == 1 ? 60.0 : kPairLongest));
  }
  if (c.seed == SeedSource::elCentro) c.duration = kElCentroDuration;
  return c;
}

std::vector<CorpusProblem> drawProblems(int* redrawn, std::uint64_t seed, int components) {
  Draw d(seed);
  if (redrawn) *redrawn = 0;
  std::vector<CorpusProblem> problems;
  while (static_cast<int>(problems.size()) < kProblems) {
    CorpusProblem c = drawShape(d, static_cast<int>(problems.size()) + 1, components);
    const double familyDraw = d.unit();
    Target target;
    if (familyDraw < 0.35) {
      c.damping = d.pick(std::array{0.02, 0.05, 0.10});
      target = designEc8(d, c.damping);
    } else if (familyDraw < 0.55) {
      c.damping = 0.05;  // ASCE 7's spectrum holds for 5 % damping
      target = designAsce7(d);
    } else {
      c.damping = d.pick(std::array{0.02, 0.05, 0.10});
      target = pointsTarget(d, familyDraw < 0.775, c.bandLo, c.bandHi);
    }
    c.family = target.family;
    const double seedValue = rounded(d.between(0.01, 0.99), 4);
    const int cycles = 2 + static_cast<int>(d.unit() * 4);
    if (settleDeck(c, target, seedValue, cycles))
      problems.push_back(std::move(c));
    else if (redrawn)
      ++*redrawn;
  }
  return problems;
}

}  // namespace

std::vector<CorpusProblem> corpusProblems(int* redrawn, std::uint64_t seed) {
  return drawProblems(redrawn, seed, 1);
}

std::vector<CorpusProblem> pairProblems(int* redrawn, std::uint64_t seed) {
  return drawProblems(redrawn, seed, 2);
}

}  // namespace corpus
