#include "analysis/measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

using analysis::measureRecord;
using analysis::RecordMeasures;

constexpr double kPi = std::numbers::pi;
constexpr double kGravity = 981.0;  // cm/s2

// The trapezoid rule over half a cycle of sin(w t) at step dt gives
// dt cot(w dt / 2) (a sum of sines in closed form), the integral 2 / w: their
// ratio, about 1 - (w dt)^2 / 12.
double trapezoidHalfCycleRatio(double w, double dt) {
  const double half = 0.5 * w * dt;
  return half / std::tan(half);
}

std::vector<double> sine(double amplitude, double w, double dt, size_t n) {
  std::vector<double> a(n);
  for (size_t i = 0; i < n; ++i) a[i] = amplitude * std::sin(w * static_cast<double>(i) * dt);
  return a;
}

TEST(IntegrateTrapezoid, ExactForAStraightLine) {
  constexpr double kDt = 0.01;
  std::vector<double> y(101);
  for (size_t i = 0; i < y.size(); ++i) y[i] = 3.0 + 2.0 * static_cast<double>(i) * kDt;
  const std::vector<double> area = analysis::integrateTrapezoid(y, kDt);
  ASSERT_EQ(area.size(), y.size());
  EXPECT_EQ(area[0], 0.0);
  for (size_t i = 0; i < y.size(); ++i) {
    const double t = static_cast<double>(i) * kDt;
    EXPECT_NEAR(area[i], 3.0 * t + t * t, 1e-12) << t;
  }
}

TEST(MeasureRecord, StationarySineBurst) {
  // a = A sin(w t) over 5 whole cycles of 2 Hz: v = (A / w)(1 - cos w t)
  // peaks at 2 A / w and ends at 0; d = (A / w)(t - sin(w t) / w) grows to
  // A L / w. The integral of a^2 is A^2 L / 2 (the trapezoid rule is exact
  // for it over whole cycles), Husid's curve t / 2 - sin(2 w t) / (4 w) passes
  // 5, 75 and 95 % of it at 0.05 L, 0.75 L and 0.95 L, since 2 w t is then a
  // whole number of half turns.
  constexpr double kA = 100.0, kF = 2.0, kCycles = 5.0, kDt = 0.001;
  const double w = 2.0 * kPi * kF, length = kCycles / kF;
  const std::vector<double> acc = sine(kA, w, kDt, static_cast<size_t>(length / kDt) + 1);
  const RecordMeasures m = measureRecord(acc, kDt, kGravity);

  EXPECT_NEAR(m.pga, kA, 1e-12 * kA);
  EXPECT_NEAR(std::fabs(std::sin(w * m.pgaTime)), 1.0, 1e-12) << "at a crest: " << m.pgaTime;
  EXPECT_NEAR(m.pgv / (2.0 * kA / w), trapezoidHalfCycleRatio(w, kDt), 1e-10);
  EXPECT_NEAR(std::cos(w * m.pgvTime), -1.0, 1e-5) << "half a cycle on: " << m.pgvTime;
  EXPECT_NEAR(m.vEnd, 0.0, 1e-9 * m.pgv);
  EXPECT_NEAR(m.pgd / (kA * length / w), 1.0, 5e-5);  // the rule's error, about (w dt)^2 / 12
  EXPECT_NEAR(m.dEnd, m.pgd, 1e-12 * m.pgd);
  EXPECT_NEAR(m.pgdTime, length, 1e-9);

  const double arias = kPi / (2.0 * kGravity) * kA * kA * length / 2.0;  // cm/s
  EXPECT_NEAR(m.arias / (arias / 100.0), 1.0, 1e-12) << "in m/s";
  EXPECT_NEAR(analysis::ariasIntensity(acc, kDt, kGravity) / arias, 1.0, 1e-12) << "in cm/s";
  EXPECT_NEAR(m.d5, 0.05 * length, 1e-9);
  EXPECT_NEAR(m.d95, 0.95 * length, 1e-9);
  EXPECT_NEAR(m.d5_95, 0.9 * length, 1e-9);
  EXPECT_NEAR(m.d75, 0.75 * length, 1e-9);
  EXPECT_NEAR(m.d5_75, 0.7 * length, 1e-9);
  EXPECT_NEAR(m.pgvPerPga / (2.0 / w), trapezoidHalfCycleRatio(w, kDt), 1e-10) << "s";
}

// Time at which t / 2 - sin(2 w t) / (4 w), the integral of sin^2(w s) over
// [0, t], reaches `level`; bisection on [0, pi / w].
double husidTime(double w, double level) {
  double lo = 0.0, hi = kPi / w;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (mid / 2.0 - std::sin(2.0 * w * mid) / (4.0 * w) < level ? lo : hi) = mid;
  }
  return lo;
}

TEST(MeasureRecord, HalfSinePulseAndTheTimesOfItsPeaks) {
  // a = A sin(w t) for half a cycle of 0.4 s, then rest until 1 s: one crest
  // at 0.1 s; the velocity rises to 2 A / w at 0.2 s and stays; the
  // displacement grows to (A / w)(0.2 + 2 * 0.8) at the record end.
  constexpr double kA = 300.0, kPeriod = 0.4, kDt = 0.001, kEnd = 1.0;
  const double w = 2.0 * kPi / kPeriod;
  std::vector<double> acc = sine(kA, w, kDt, static_cast<size_t>(kEnd / kDt) + 1);
  for (size_t i = static_cast<size_t>(0.5 * kPeriod / kDt); i < acc.size(); ++i) acc[i] = 0.0;
  const RecordMeasures m = measureRecord(acc, kDt, kGravity);

  EXPECT_NEAR(m.pga, kA, 1e-12 * kA);
  EXPECT_NEAR(m.pgaTime, 0.1, 1e-12);
  EXPECT_NEAR(m.pgv / (2.0 * kA / w), trapezoidHalfCycleRatio(w, kDt), 1e-10);
  EXPECT_NEAR(m.pgvTime, 0.2, 1.5 * kDt);
  EXPECT_NEAR(m.vEnd, m.pgv, 1e-12 * m.pgv);
  EXPECT_NEAR(m.pgd / (kA / w * 1.8), 1.0, 5e-5);  // the rule's error, about (w dt)^2 / 12
  EXPECT_NEAR(m.pgdTime, kEnd, 1e-12);
  EXPECT_EQ(m.dEnd, m.pgd);

  const double total = kPeriod / 4.0;  // integral of sin^2 over the half cycle
  const double d5 = husidTime(w, 0.05 * total), d75 = husidTime(w, 0.75 * total),
               d95 = husidTime(w, 0.95 * total);
  EXPECT_NEAR(m.d5, d5, 1e-5);
  EXPECT_NEAR(m.d75, d75, 1e-5);
  EXPECT_NEAR(m.d95, d95, 1e-5);
  EXPECT_NEAR(m.d5_95, d95 - d5, 2e-5);
  EXPECT_NEAR(m.d5_75, d75 - d5, 2e-5);
}

TEST(MeasureRecord, QuietRecordsAndBadArguments) {
  for (const std::vector<double>& acc : {std::vector<double>{}, std::vector<double>(50, 0.0)}) {
    const RecordMeasures m = measureRecord(acc, 0.01, kGravity);
    EXPECT_EQ(m.pga, 0.0);
    EXPECT_EQ(m.pgd, 0.0);
    EXPECT_EQ(m.arias, 0.0);
    EXPECT_EQ(m.d5_95, 0.0);
    EXPECT_EQ(m.d5_75, 0.0);
    EXPECT_EQ(m.pgvPerPga, 0.0);
    for (double h : analysis::normalisedHusid(acc, 0.01)) EXPECT_EQ(h, 0.0);
  }
  const std::vector<double> acc(10, 1.0);
  EXPECT_THROW(measureRecord(acc, 0.0, kGravity), std::invalid_argument);
  EXPECT_THROW(measureRecord(acc, 0.01, 0.0), std::invalid_argument);
  EXPECT_THROW(analysis::ariasIntensity(acc, -0.01, kGravity), std::invalid_argument);
  EXPECT_THROW(analysis::normalisedHusid(acc, 0.0), std::invalid_argument);
  EXPECT_THROW(analysis::husidMaxDifference(acc, std::vector<double>(9, 1.0), 0.01), std::invalid_argument);
}

TEST(NormalisedHusid, FollowsTheClosedFormOfASineBurstFromZeroToOne) {
  // (t / 2 - sin(2 w t) / (4 w)) / (L / 2) over whole cycles of length L.
  constexpr double kF = 2.0, kDt = 0.001, kLength = 2.5;
  const double w = 2.0 * kPi * kF;
  const std::vector<double> acc = sine(40.0, w, kDt, static_cast<size_t>(kLength / kDt) + 1);
  const std::vector<double> h = analysis::normalisedHusid(acc, kDt);
  ASSERT_EQ(h.size(), acc.size());
  EXPECT_EQ(h.front(), 0.0);
  EXPECT_EQ(h.back(), 1.0);
  for (size_t i = 0; i < h.size(); i += 50) {
    const double t = static_cast<double>(i) * kDt;
    EXPECT_NEAR(h[i], (t / 2.0 - std::sin(2.0 * w * t) / (4.0 * w)) / (kLength / 2.0), 1e-6) << t;
  }
}

TEST(HusidMaxDifference, ADelayedBurstDiffersByTheDelayOverItsLength) {
  // The same burst of whole cycles, length L, starting at 0 or at tau (a
  // whole number of half cycles, tau < L): the two normalised curves differ
  // by tau / L throughout [tau, L] and by less elsewhere. Scaling or
  // reversing the sign of a record leaves its curve as it is.
  constexpr double kF = 2.0, kDt = 0.001, kLength = 2.0;
  const double w = 2.0 * kPi * kF;
  const size_t burst = static_cast<size_t>(kLength / kDt);
  for (double tau : {0.25, 0.75, 1.5}) {
    const size_t delay = static_cast<size_t>(tau / kDt + 0.5), n = burst + delay + 1;
    const std::vector<double> early = sine(1.0, w, kDt, burst + 1);
    std::vector<double> a(n, 0.0), b(n, 0.0);
    for (size_t i = 0; i <= burst; ++i) a[i] = early[i], b[i + delay] = -5.0 * early[i];
    EXPECT_NEAR(analysis::husidMaxDifference(a, b, kDt), tau / kLength, 1e-6) << tau;
    EXPECT_EQ(analysis::husidMaxDifference(a, b, kDt), analysis::husidMaxDifference(b, a, kDt));
    std::vector<double> scaled = a;
    for (double& v : scaled) v *= -3.0;
    EXPECT_NEAR(analysis::husidMaxDifference(a, scaled, kDt), 0.0, 1e-14) << tau;
  }
}

}  // namespace
