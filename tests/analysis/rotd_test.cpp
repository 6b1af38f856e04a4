#include "analysis/rotd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/measures.h"
#include "analysis/peak_responses.h"
#include "analysis/spectrum.h"
#include "each_kernel_set.h"
#include "kernels/crest.h"
#include "kernels/dispatch.h"

namespace {

using analysis::ComponentRecord;
using analysis::kRotationAngles;

constexpr double kDt = 0.01;
constexpr double kCmPerG = 981.0;

// The El Centro 1940 N-S record (IELC180), in cm/s2, and a second, unrelated
// motion of the same length and step: the synthetic benchmark record.
std::vector<double> readRecord(const std::string& name, double scale, size_t count) {
  std::ifstream in(std::string(PROJECT_SOURCE_DIR) + "/bench/data/" + name);
  std::vector<double> values;
  std::string line;
  while (values.size() < count && std::getline(in, line)) {
    double v = 0.0;
    if (std::from_chars(line.data(), line.data() + line.size(), v).ec == std::errc())
      values.push_back(v * scale);
  }
  return values;
}
std::vector<double> elCentro() { return readRecord("elcentro1940_ns_ielc180_g.txt", kCmPerG, 4000); }
std::vector<double> otherMotion() { return readRecord("synthetic_8000_dt0p01.txt", 1.0, 4000); }

double radians(size_t deg) { return static_cast<double>(deg) * std::numbers::pi / 180.0; }
double radians(double deg) { return deg * std::numbers::pi / 180.0; }

std::vector<double> rotated(const std::vector<double>& a1, const std::vector<double>& a2, size_t deg) {
  std::vector<double> r(a1.size());
  for (size_t i = 0; i < r.size(); ++i)
    r[i] = a1[i] * std::cos(radians(deg)) + a2[i] * std::sin(radians(deg));
  return r;
}

// The short periods take several sub-steps per sample; the long ones peak in
// the free vibration after the record.
const std::vector<double> kPeriods = {0.02, 0.033, 0.07, 0.15, 0.3, 0.6, 1.2, 2.5, 5.0, 10.0};

TEST(PeaksAtAngles, SkipsOnlyPointsThatCannotRaiseAPeak) {
  // The points that are not rotated must change nothing: the peaks equal
  // rotating every point, bit for bit. Random clouds, thin and round, a
  // spiral (every point on the hull), one point, and clouds with no interior.
  std::mt19937_64 rng(5);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<std::pair<std::vector<double>, std::vector<double>>> sets;
  for (double minor : {1.0, 0.1, 1e-6}) {
    std::vector<double> x(3000), y(3000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = normal(rng), y[i] = 0.3 * x[i] + minor * normal(rng);
    sets.emplace_back(x, y);
  }
  std::vector<double> sx, sy;
  for (int i = 0; i < 2000; ++i) sx.push_back(i * std::cos(0.1 * i)), sy.push_back(i * std::sin(0.1 * i));
  sets.emplace_back(sx, sy);
  sets.emplace_back(std::vector{3.0}, std::vector{-4.0});
  sets.emplace_back(sx, sx);                                      // on a line
  sets.emplace_back(std::vector(50, 0.0), std::vector(50, 0.0));  // all zero
  for (const auto& [x, y] : sets) {
    std::array<double, kRotationAngles> every{};
    for (size_t a = 0; a < kRotationAngles; ++a) {
      const double c = a == 90 ? 0.0 : std::cos(radians(a)), s = a == 0 ? 0.0 : std::sin(radians(a));
      for (size_t i = 0; i < x.size(); ++i) every[a] = std::max(every[a], std::fabs(x[i] * c + y[i] * s));
    }
    const std::array<double, kRotationAngles> peaks = analysis::peaksAtAngles(x, y);
    for (size_t a = 0; a < kRotationAngles; ++a) ASSERT_EQ(peaks[a], every[a]) << "angle " << a;
  }
}

TEST(ReduceOverAngles, MedianOfTheMiddleTwoAndFirstLargest) {
  std::array<double, kRotationAngles> peaks{};
  for (size_t a = 0; a < kRotationAngles; ++a) peaks[a] = static_cast<double>((a * 7) % kRotationAngles);
  peaks[150] = peaks[40] = 500.0;  // a tie for the largest: the first angle wins
  const analysis::RotatedPeaks r = analysis::reduceOverAngles(peaks);
  EXPECT_EQ(r.rotd100, 500.0);
  EXPECT_EQ(r.angle100, 40);
  std::array<double, kRotationAngles> sorted = peaks;
  std::ranges::sort(sorted);
  EXPECT_EQ(r.rotd50, 0.5 * (sorted[89] + sorted[90]));
}

class RotD : public analysis_test::EachKernelSet {};
INSTANTIATE_TEST_SUITE_P(Kernels, RotD, analysis_test::everyKernelSet(), analysis_test::kernelSetName);

TEST_P(RotD, ComponentPeaksAreTheirSpectraBitForBit) {
  const std::vector<double> h1 = elCentro(), h2 = otherMotion();
  for (double damping : {0.0, 0.05}) {
    const std::vector<analysis::RotDPoint> pair =
        analysis::rotdSpectrum({h1, kDt}, {h2, kDt}, kPeriods, damping);
    const std::vector<analysis::SpectrumPoint> s1 = analysis::responseSpectrum(h1, kDt, kPeriods, damping);
    const std::vector<analysis::SpectrumPoint> s2 = analysis::responseSpectrum(h2, kDt, kPeriods, damping);
    for (size_t j = 0; j < kPeriods.size(); ++j) {
      EXPECT_EQ(pair[j].period, kPeriods[j]);
      EXPECT_EQ(pair[j].h1, s1[j].sd) << kPeriods[j];
      EXPECT_EQ(pair[j].h2, s2[j].sd) << kPeriods[j];
      EXPECT_EQ(pair[j].geometricMean, std::sqrt(s1[j].sd * s2[j].sd));
      EXPECT_GE(pair[j].rotd100, std::max(s1[j].sd, s2[j].sd));
    }
  }
}

TEST_P(RotD, MatchesTheSpectraOfTheRotatedRecords) {
  // The independent computation: rotate the records themselves at every
  // angle and take each rotated record's spectrum. The two differ by the
  // rounding of the rotation inside the recurrence only.
  const std::vector<double> h1 = elCentro(), h2 = otherMotion();
  constexpr double kDamping = 0.05;
  std::vector<std::array<double, kRotationAngles>> byPeriod(kPeriods.size());
  for (size_t a = 0; a < kRotationAngles; ++a) {
    const std::vector<analysis::SpectrumPoint> s =
        analysis::responseSpectrum(rotated(h1, h2, a), kDt, kPeriods, kDamping);
    for (size_t j = 0; j < kPeriods.size(); ++j) byPeriod[j][a] = s[j].sd;
  }
  const std::vector<analysis::RotDPoint> pair =
      analysis::rotdSpectrum({h1, kDt}, {h2, kDt}, kPeriods, kDamping);
  for (size_t j = 0; j < kPeriods.size(); ++j) {
    SCOPED_TRACE(kPeriods[j]);
    const analysis::RotatedPeaks r = analysis::reduceOverAngles(byPeriod[j]);
    EXPECT_NEAR(pair[j].rotd100 / r.rotd100, 1.0, 1e-10);
    EXPECT_NEAR(pair[j].rotd50 / r.rotd50, 1.0, 1e-10);
    // The angle itself may differ only where two angles tie within rounding.
    EXPECT_NEAR(byPeriod[j][static_cast<size_t>(pair[j].angle100)] / r.rotd100, 1.0, 1e-10);
    EXPECT_GT(r.rotd50, 0.0);
  }
}

// Every angle's peak with nothing passed over: both components' plain time
// loop, every sub-step's end rotated to every angle, and the crest sought in
// every sub-step where the rotated velocity changes sign (the rotated inputs
// formed as the kernels form them).
struct PlainTag {};
std::vector<double> everyCrestPeaks(const std::vector<double>& g1, const std::vector<double>& g2,
                                    const kernels::Oscillator& o, const std::vector<double>& c,
                                    const std::vector<double>& s,
                                    kernels::RecordEnd recordEnd = kernels::RecordEnd::dropsToZero) {
  const auto n = static_cast<int64_t>(g1.size());
  const bool falls = recordEnd == kernels::RecordEnd::fallsToZero;
  const auto end = [&](const std::vector<double>& g, int64_t m) {
    return m + 1 <= n ? g[static_cast<size_t>(m)] : 0.0;
  };
  const auto start = [&](const std::vector<double>& g, int64_t m) {
    return m > n || (m == n && !falls) ? 0.0 : g[static_cast<size_t>(m - 1)];
  };
  const kernels::StepMatrices& k = o.m;
  double x[2] = {0.0, 0.0}, v[2] = {0.0, 0.0};
  std::vector<double> peaks(c.size(), 0.0);
  for (int64_t m = 1; m <= o.intervals; ++m) {
    double d[2], g0[2];
    for (int j = 0; j < 2; ++j) {
      const std::vector<double>& g = j == 0 ? g1 : g2;
      g0[j] = start(g, m), d[j] = (end(g, m) - g0[j]) / static_cast<double>(o.nsub);
    }
    double i = 0.0;
    for (int32_t step = 0; step < o.nsub; ++step) {
      double a0[2], a1[2], u[2] = {v[0], v[1]};
      for (int j = 0; j < 2; ++j) {
        a0[j] = i * d[j] + g0[j], a1[j] = (i + 1.0) * d[j] + g0[j];
        const double xn = ((k.a11 * x[j] + k.a12 * v[j]) - k.b11 * a0[j]) - k.b12 * a1[j];
        const double vn = ((k.a21 * x[j] + k.a22 * v[j]) - k.b21 * a0[j]) - k.b22 * a1[j];
        x[j] = xn, v[j] = vn;
      }
      i += 1.0;
      for (size_t a = 0; a < c.size(); ++a) {
        const double xr = x[0] * c[a] + x[1] * s[a], vr = v[0] * c[a] + v[1] * s[a];
        peaks[a] = std::max(peaks[a], std::fabs(xr));
        if (!((u[0] * c[a] + u[1] * s[a]) * vr < 0.0)) continue;
        const double b0 = a0[0] * c[a] + a0[1] * s[a], b1 = a1[0] * c[a] + a1[1] * s[a];
        peaks[a] = std::max(
            peaks[a], std::fabs(kernels::crestBefore<PlainTag>(o.w, o.zeta, o.h, xr, vr, b0, b1).value));
      }
    }
  }
  return peaks;
}

TEST_P(RotD, ExactPeaksPassOverOnlyWhatCannotRaiseThem) {
  // The exact search against seeking every crest: the same peaks at every
  // angle, bit for bit. Short periods (several sub-steps per sample, crests
  // far above the ends), long ones (peaks in the free vibration), no
  // damping; pairs whose responses give the filter's shapes no interior or
  // nearly none: one record along turned axes (its points on a line), the
  // same with a trace of another motion (a sliver), identical components,
  // a zero component; a ground turning steadily (responses near a
  // circle, most points near the hull); and one turning at a steady
  // amplitude with a trace of another motion (responses circling near the
  // same ring for the whole record: the stores fill and are searched
  // before the end, many ends just inside and outside the lanes' octagon).
  const std::vector<double> a = elCentro(), b = otherMotion();
  std::vector<double> c1 = a, c2 = a, sliver = a, zero(a.size(), 0.0), round1 = a, round2 = a, ring1 = a,
                      ring2 = a;
  for (size_t i = 0; i < a.size(); ++i) {
    c1[i] *= std::cos(radians(30.0)), c2[i] *= std::sin(radians(30.0));
    sliver[i] = c2[i] + 1e-6 * b[i];
    const double turn = 2.0 * std::numbers::pi * 0.7 * kDt * static_cast<double>(i);
    const double envelope = 100.0 * std::sin(std::numbers::pi * static_cast<double>(i) / 4000.0);
    round1[i] = envelope * std::cos(turn), round2[i] = envelope * std::sin(turn);
    ring1[i] = 100.0 * std::cos(turn) + 1e-3 * b[i], ring2[i] = 100.0 * std::sin(turn);
  }
  std::vector<double> c(kRotationAngles), s(kRotationAngles);
  for (size_t t = 0; t < kRotationAngles; ++t) c[t] = std::cos(radians(t)), s[t] = std::sin(radians(t));
  c[0] = 1.0, s[0] = 0.0, c[90] = 0.0, s[90] = 1.0;
  using Pair = std::pair<const std::vector<double>*, const std::vector<double>*>;
  for (const auto& [h1, h2] : {Pair{&a, &b}, Pair{&c1, &c2}, Pair{&c1, &sliver}, Pair{&a, &a},
                               Pair{&zero, &a}, Pair{&round1, &round2}, Pair{&ring1, &ring2}})
    for (double damping : {0.0, 0.05}) {
      std::vector<kernels::Oscillator> loops;
      for (double period : kPeriods)
        loops.push_back(analysis::oscillatorTimeLoop(static_cast<int64_t>(a.size()), kDt, period, damping));
      const auto n = static_cast<int64_t>(a.size());
      std::vector<double> peaks(loops.size() * kRotationAngles, 0.0);
      kernels::rotatedPeaks({h1->data(), n, kernels::RecordEnd::dropsToZero},
                            {h2->data(), n, kernels::RecordEnd::dropsToZero}, loops, c, s, peaks,
                            kernels::RotatedDetail::betweenSubSteps);
      for (size_t j = 0; j < loops.size(); ++j) {
        const std::vector<double> plain = everyCrestPeaks(*h1, *h2, loops[j], c, s);
        for (size_t t = 0; t < kRotationAngles; ++t)
          ASSERT_EQ(peaks[j * kRotationAngles + t], plain[t])
              << "period " << kPeriods[j] << " damping " << damping << " angle " << t;
      }
    }
}

TEST_P(RotD, ExactPeaksOnEitherRecordEndAndOnIntervalsOfManySubSteps) {
  // The kernels' own cases beside rotdSpectrum's: a record whose ground
  // falls to zero over the interval after it, and a period so short that
  // one interval holds more sub-steps than the lanes prepare at a time.
  const std::vector<double> a = readRecord("elcentro1940_ns_ielc180_g.txt", kCmPerG, 300);
  const std::vector<double> b = readRecord("synthetic_8000_dt0p01.txt", 1.0, 300);
  std::vector<double> c(kRotationAngles), s(kRotationAngles);
  for (size_t t = 0; t < kRotationAngles; ++t) c[t] = std::cos(radians(t)), s[t] = std::sin(radians(t));
  c[0] = 1.0, s[0] = 0.0, c[90] = 0.0, s[90] = 1.0;
  const auto n = static_cast<int64_t>(a.size());
  std::vector<kernels::Oscillator> loops;
  for (double period : {0.0004, 0.02, 0.5})
    loops.push_back(analysis::oscillatorTimeLoop(n, kDt, period, 0.05));
  ASSERT_GT(loops[0].nsub, 64);
  for (kernels::RecordEnd end : {kernels::RecordEnd::fallsToZero, kernels::RecordEnd::dropsToZero}) {
    std::vector<double> peaks(loops.size() * kRotationAngles, 0.0);
    kernels::rotatedPeaks({a.data(), n, end}, {b.data(), n, end}, loops, c, s, peaks,
                          kernels::RotatedDetail::betweenSubSteps);
    for (size_t j = 0; j < loops.size(); ++j) {
      const std::vector<double> plain = everyCrestPeaks(a, b, loops[j], c, s, end);
      for (size_t t = 0; t < kRotationAngles; ++t)
        ASSERT_EQ(peaks[j * kRotationAngles + t], plain[t])
            << "oscillator " << j << " end " << static_cast<int>(end) << " angle " << t;
    }
  }
}

TEST_P(RotD, ExactPeaksOnOtherAngleTables) {
  // The crest search tests a sub-step's run of angles a vector at a time,
  // from copies of the table laid out twice over: runs that wrap past the
  // last angle and end inside a vector, on tables of a few angles (runs
  // shorter than a vector), of more angles than the copies hold (the
  // scalar search), and of uneven angles (every angle visited).
  const std::vector<double> a = readRecord("elcentro1940_ns_ielc180_g.txt", kCmPerG, 1500);
  const std::vector<double> b = readRecord("synthetic_8000_dt0p01.txt", 1.0, 1500);
  const auto n = static_cast<int64_t>(a.size());
  std::vector<kernels::Oscillator> loops;
  for (double period : {0.05, 0.4, 2.0}) loops.push_back(analysis::oscillatorTimeLoop(n, kDt, period, 0.02));
  struct Table {
    std::vector<double> deg;
  };
  std::vector<Table> tables;
  for (size_t count : {size_t{3}, size_t{5}, size_t{13}, size_t{300}}) {
    Table t;
    for (size_t k = 0; k < count; ++k)
      t.deg.push_back(180.0 * static_cast<double>(k) / static_cast<double>(count));
    tables.push_back(t);
  }
  tables.push_back({{0.0, 10.0, 11.0, 45.0, 90.0, 91.5, 170.0}});
  for (const Table& table : tables) {
    const size_t angles = table.deg.size();
    std::vector<double> c(angles), s(angles);
    for (size_t t = 0; t < angles; ++t)
      c[t] = std::cos(radians(table.deg[t])), s[t] = std::sin(radians(table.deg[t]));
    c[0] = 1.0, s[0] = 0.0;
    std::vector<double> peaks(loops.size() * angles, 0.0);
    kernels::rotatedPeaks({a.data(), n, kernels::RecordEnd::dropsToZero},
                          {b.data(), n, kernels::RecordEnd::dropsToZero}, loops, c, s, peaks,
                          kernels::RotatedDetail::betweenSubSteps);
    for (size_t j = 0; j < loops.size(); ++j) {
      const std::vector<double> plain = everyCrestPeaks(a, b, loops[j], c, s);
      for (size_t t = 0; t < angles; ++t)
        ASSERT_EQ(peaks[j * angles + t], plain[t]) << angles << " angles, oscillator " << j << " angle " << t;
    }
  }
}

TEST_P(RotD, ExactPeaksUnderGroundSpikes) {
  // Grounds of spikes: a record with some 3 % of its samples a hundred
  // times larger (its components opposed), and sparse impulses alone. The
  // responses ring freely between the spikes, and at short periods without
  // damping crests between sub-steps whose ends lie just inside the lanes'
  // octagon decide peaks: a test that passes over such a sub-step without
  // the whole chord bound (its factor on the ends) gives them low.
  const std::vector<double> a0 = readRecord("elcentro1940_ns_ielc180_g.txt", kCmPerG, 1000);
  const std::vector<double> b0 = readRecord("synthetic_8000_dt0p01.txt", 1.0, 1000);
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const auto spike = [&] { return u(rng) < 0.02 ? 2000.0 * (u(rng) - 0.5) : 0.0; };
  std::vector<std::pair<std::vector<double>, std::vector<double>>> grounds(2, {a0, b0});
  for (size_t i = 0; i < a0.size(); ++i)
    if (u(rng) < 0.03) grounds[0].first[i] *= 100.0, grounds[0].second[i] *= -100.0;
  for (size_t i = 0; i < a0.size(); ++i) grounds[1].first[i] = spike(), grounds[1].second[i] = spike();
  std::vector<double> c(kRotationAngles), s(kRotationAngles);
  for (size_t t = 0; t < kRotationAngles; ++t) c[t] = std::cos(radians(t)), s[t] = std::sin(radians(t));
  c[0] = 1.0, s[0] = 0.0, c[90] = 0.0, s[90] = 1.0;
  const auto n = static_cast<int64_t>(a0.size());
  std::vector<kernels::Oscillator> loops;
  for (double period : {0.033, 0.05, 0.2})
    for (double damping : {0.0, 0.05}) loops.push_back(analysis::oscillatorTimeLoop(n, kDt, period, damping));
  for (size_t g = 0; g < grounds.size(); ++g) {
    const auto& [a, b] = grounds[g];
    std::vector<double> peaks(loops.size() * kRotationAngles, 0.0);
    kernels::rotatedPeaks({a.data(), n, kernels::RecordEnd::dropsToZero},
                          {b.data(), n, kernels::RecordEnd::dropsToZero}, loops, c, s, peaks,
                          kernels::RotatedDetail::betweenSubSteps);
    for (size_t j = 0; j < loops.size(); ++j) {
      const std::vector<double> plain = everyCrestPeaks(a, b, loops[j], c, s);
      for (size_t t = 0; t < kRotationAngles; ++t)
        ASSERT_EQ(peaks[j * kRotationAngles + t], plain[t])
            << "ground " << g << " oscillator " << j << " angle " << t;
    }
  }
}

TEST_P(RotD, LesserSearchesKeepRotD100OrReadLowWithinTheSubStepBound) {
  // exactRotD100 skips only points and crests that cannot reach RotD100: the
  // value and its angle stay the exact search's bit for bit (two unrelated
  // components, and one record seen along turned axes, whose points lie on
  // a line), the other peaks read low. atSubStepEnds reads every peak at
  // most 1 - cos(pi / 20) low, and low indeed at the short periods (several
  // sub-steps per sample).
  const std::vector<double> a = elCentro(), b = otherMotion();
  std::vector<double> c1 = a, c2 = a;
  for (size_t i = 0; i < a.size(); ++i) c1[i] *= std::cos(radians(30.0)), c2[i] *= std::sin(radians(30.0));
  using Pair = std::pair<const std::vector<double>*, const std::vector<double>*>;
  const std::vector<double> periods = analysis::logSpacedPeriods(0.03, 3.0, 60);
  const double lowest = std::cos(std::numbers::pi / 20.0);
  for (const auto& [h1, h2] : {Pair{&a, &b}, Pair{&c1, &c2}}) {
    const ComponentRecord r1{*h1, kDt}, r2{*h2, kDt};
    const auto exact = analysis::rotdSpectrum(r1, r2, periods, 0.05);
    const auto largest = analysis::rotdSpectrum(r1, r2, periods, 0.05, analysis::RotDPeaks::exactRotD100);
    const auto ends = analysis::rotdSpectrum(r1, r2, periods, 0.05, analysis::RotDPeaks::atSubStepEnds);
    size_t readLow = 0;
    for (size_t j = 0; j < periods.size(); ++j) {
      SCOPED_TRACE(periods[j]);
      EXPECT_EQ(largest[j].rotd100, exact[j].rotd100);
      EXPECT_EQ(largest[j].angle100, exact[j].angle100);
      EXPECT_LE(largest[j].h1, exact[j].h1);
      EXPECT_LE(largest[j].rotd50, exact[j].rotd50);
      for (const auto& [e, s] :
           {std::pair{exact[j].rotd100, ends[j].rotd100}, std::pair{exact[j].rotd50, ends[j].rotd50},
            std::pair{exact[j].h1, ends[j].h1}, std::pair{exact[j].h2, ends[j].h2}}) {
        EXPECT_LE(s, e);
        EXPECT_GE(s, lowest * e);
      }
      if (ends[j].rotd100 < exact[j].rotd100) ++readLow;
    }
    EXPECT_GT(readLow, periods.size() / 4);
  }
}

TEST_P(RotD, KnownAnswersOfOneRecordRotatedAndOfIdenticalComponents) {
  // One record a seen along axes turned by alpha: H1 = a cos alpha, H2 =
  // a sin alpha, so the rotated motion at angle t is a cos(t - alpha):
  // RotD100 = sd(a) at t = alpha, and the median of |cos| over the 180
  // angles is cos 45 deg. Identical components, H1 = H2 = a:
  // a (cos t + sin t) = sqrt 2 a cos(t - 45 deg).
  const std::vector<double> a = elCentro();
  const std::vector<analysis::SpectrumPoint> s = analysis::responseSpectrum(a, kDt, kPeriods, 0.05);
  struct Case {
    double alpha;
    bool identical;  // H1 = H2 = a: RotD100 = sqrt 2 sd(a) at 45 deg, RotD50 = sd(a)
  };
  for (const Case c : {Case{30.0, false}, Case{117.0, false}, Case{0.0, false}, Case{45.0, true}}) {
    SCOPED_TRACE(c.alpha);
    std::vector<double> h1 = a, h2 = a;
    if (!c.identical)
      for (size_t i = 0; i < a.size(); ++i) {
        h1[i] = std::cos(radians(c.alpha)) * a[i];
        h2[i] = std::sin(radians(c.alpha)) * a[i];
      }
    const double scale = c.identical ? std::sqrt(2.0) : 1.0;
    const std::vector<analysis::RotDPoint> pair =
        analysis::rotdSpectrum({h1, kDt}, {h2, kDt}, kPeriods, 0.05);
    for (size_t j = 0; j < kPeriods.size(); ++j) {
      SCOPED_TRACE(kPeriods[j]);
      EXPECT_NEAR(pair[j].rotd100 / (scale * s[j].sd), 1.0, 1e-12);
      EXPECT_EQ(pair[j].angle100, static_cast<int>(c.alpha));
      EXPECT_NEAR(pair[j].rotd50 / (scale * s[j].sd), std::sqrt(0.5), 1e-12);
    }
  }
}

TEST(RotatedGroundPeaks, MatchTheMeasuresOfTheRotatedRecords) {
  const std::vector<double> h1 = elCentro(), h2 = otherMotion();
  std::array<double, kRotationAngles> pga{}, pgv{};
  for (size_t a = 0; a < kRotationAngles; ++a) {
    const analysis::RecordMeasures m = analysis::measureRecord(rotated(h1, h2, a), kDt, kCmPerG);
    pga[a] = m.pga, pgv[a] = m.pgv;
  }
  const analysis::RotatedGroundPeaks r = analysis::rotatedGroundPeaks({h1, kDt}, {h2, kDt});
  for (const auto& [mine, theirs] : {std::pair{r.pga, analysis::reduceOverAngles(pga)},
                                     std::pair{r.pgv, analysis::reduceOverAngles(pgv)}}) {
    EXPECT_NEAR(mine.rotd100 / theirs.rotd100, 1.0, 1e-12);
    EXPECT_NEAR(mine.rotd50 / theirs.rotd50, 1.0, 1e-12);
    EXPECT_EQ(mine.angle100, theirs.angle100);
  }
  // Along H1 the rotated peaks are H1's own.
  const analysis::RecordMeasures m1 = analysis::measureRecord(h1, kDt, kCmPerG);
  std::vector<double> zero(h1.size(), 0.0);
  const analysis::RotatedGroundPeaks alone = analysis::rotatedGroundPeaks({h1, kDt}, {zero, kDt});
  EXPECT_EQ(alone.pga.rotd100, m1.pga);
  EXPECT_EQ(alone.pgv.rotd100, m1.pgv);
  EXPECT_EQ(alone.pga.angle100, 0);
}

TEST(RotD, RefusesComponentsSampledDifferently) {
  const std::vector<double> a(100, 1.0), b(99, 1.0);
  struct Case {
    ComponentRecord h1, h2;
    const char* says;
  };
  for (const Case& c : {Case{{a, 0.01}, {a, 0.005}, "differ in time step: H1 0.01 s, H2 0.005 s"},
                        Case{{a, 0.01}, {b, 0.01}, "differ in length: H1 100 samples, H2 99 samples"},
                        Case{{a, 0.0}, {a, 0.0}, "H1's time step must be positive"}}) {
    for (const auto& call :
         {std::function<void()>([&] { analysis::rotdSpectrum(c.h1, c.h2, kPeriods, 0.05); }),
          std::function<void()>([&] { analysis::rotatedGroundPeaks(c.h1, c.h2); })}) {
      try {
        call();
        ADD_FAILURE() << "accepted: " << c.says;
      } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      }
    }
  }
}

TEST(RotD, EmptyPairGivesZeroSpectra) {
  const std::vector<double> none;
  for (const analysis::RotDPoint& p : analysis::rotdSpectrum({none, kDt}, {none, kDt}, kPeriods, 0.05))
    EXPECT_EQ(p.rotd100 + p.rotd50 + p.h1 + p.h2, 0.0);
}

}  // namespace
