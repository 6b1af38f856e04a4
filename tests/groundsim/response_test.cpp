#include "groundsim/response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernels/dispatch.h"
#include "kernels/forced_kernels.h"
#include "runtime/run_end.h"
#include "tests/support/in_process.h"

namespace groundsim {
namespace {

constexpr double kTwoPiSingle = 6.2831854820251465;  // 2 pi in single precision, widened

struct SpectRun {
  ResponseSpectrum rcal;
  Array1<double, kMaxSamples> accg;
  Array1<double, kMaxPeriods> tper;
  Array1<double, kMaxDamping> damp;
  int naccg = 0, nper = 0, ndc = 0;
  double dt = 0.01;

  void run() { SPECT(rcal, accg, naccg, dt, tper, nper, damp, ndc); }
};

std::unique_ptr<SpectRun> makeRun(const std::vector<double>& record, double dt,
                                  const std::vector<double>& periods, const std::vector<double>& damps) {
  auto r = std::make_unique<SpectRun>();
  for (size_t i = 0; i < record.size() && i < kMaxSamples; ++i) r->accg.v[i] = record[i];
  for (size_t i = 0; i < periods.size() && i < kMaxPeriods; ++i) r->tper.v[i] = periods[i];
  for (size_t i = 0; i < damps.size() && i < kMaxDamping; ++i) r->damp.v[i] = damps[i];
  r->naccg = static_cast<int>(record.size());
  r->nper = static_cast<int>(periods.size());
  r->ndc = static_cast<int>(damps.size());
  r->dt = dt;
  return r;
}

// A deterministic irregular record in cm/s2 with a negative zero among its samples.
std::vector<double> irregularRecord(int n) {
  std::vector<double> a(static_cast<size_t>(n));
  for (size_t i = 0; i < a.size(); ++i) {
    double t = 0.01 * static_cast<double>(i);
    a[i] = 220.0 * std::sin(7.3 * t) * std::exp(-0.15 * t) + 90.0 * std::sin(41.0 * t + 0.4) +
           35.0 * std::cos(113.0 * t);
  }
  if (n > 3) a[static_cast<size_t>(n / 3)] = -0.0;
  return a;
}

std::vector<double> logPeriods(double first, double last, int n) {
  std::vector<double> t(static_cast<size_t>(n));
  for (size_t i = 0; i < t.size(); ++i)
    t[i] = first * std::pow(last / first, static_cast<double>(i) / (n - 1));
  return t;
}

// The time loop read as plainly as possible: the record copied and padded
// with zeros for the whole tail, sample intervals 1 .. naccg + ntail - 1.
double plainSpectrumValue(const std::vector<double>& record, double dt, double period, double zeta) {
  double t = period < 0.0010000000474974513 ? 0.0010000000474974513 : period;
  double wn = kTwoPiSingle / t;
  int nsub = static_cast<int>(std::trunc((dt / (t / 10.0) + 1.0) - 9.999999747378752e-06));
  double h = dt / nsub;
  StepMatrices c = PCN04(zeta, wn, h);
  int ntail = static_cast<int>(std::trunc(t * 2.0 / h + 9.999999747378752e-06));
  int naccg = static_cast<int>(record.size());
  std::vector<double> g(record);
  g.resize(static_cast<size_t>(naccg + ntail + 1), 0.0);  // g[i - 1] is sample i
  double x = 0.0, v = 0.0, dmax = 0.0;
  for (size_t m = 1;;) {
    double da = (g[m] - g[m - 1]) / nsub;
    for (int s = 1; s <= nsub; ++s) {
      double a0 = (s - 1) * da + g[m - 1];
      double a1 = s * da + g[m - 1];
      double xn = ((c.a11 * x + c.a12 * v) - c.b11 * a0) - c.b12 * a1;
      double vn = ((c.a21 * x + c.a22 * v) - c.b21 * a0) - c.b22 * a1;
      if (std::fabs(xn) > std::fabs(dmax)) dmax = xn;
      x = xn;
      v = vn;
    }
    m = m + 1;
    if (m == static_cast<size_t>(naccg + ntail)) break;
  }
  return wn * dmax;
}

TEST(SpectSteps, WorkedPeriods) {
  struct Case {
    double period, dt;
    int32_t nsub;
    double h;
    int32_t ntail;
  };
  const std::vector<Case> cases = {
      {0.05, 0.01, 2, 0.005, 20},    {1.0, 0.01, 1, 0.01, 200},    {0.099, 0.01, 2, 0.005, 39},
      {10.0, 0.01, 1, 0.01, 2000},   {0.0, 0.01, 100, 0.0001, 20}, {0.0005, 0.01, 100, 0.0001, 20},
      {2.0e4, 0.01, 0, INFINITY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    OscillatorSteps o = oscillatorSteps(c.period, c.dt);
    EXPECT_EQ(o.nsub, c.nsub);
    EXPECT_DOUBLE_EQ(o.h, c.h);
    EXPECT_EQ(o.ntail, c.ntail);
    EXPECT_EQ(o.wn, kTwoPiSingle / std::max(c.period, 0.0010000000474974513));
  }
  EXPECT_EQ(oscillatorSteps(0.0, 0.01).wn, 6283.185183589864);
  EXPECT_EQ(oscillatorSteps(-3.0, 0.01).t, 0.0010000000474974513);
}

TEST(SpectPcn04, UndampedMatricesAreRotations) {
  for (double w : {0.6, 12.566370964050293, 628.3185424804688}) {
    for (double h : {0.0001, 0.005, 0.01}) {
      StepMatrices m = PCN04(0.0, w, h);
      EXPECT_DOUBLE_EQ(m.a11, std::cos(w * h));
      EXPECT_DOUBLE_EQ(m.a22, std::cos(w * h));
      EXPECT_DOUBLE_EQ(m.a12, std::sin(w * h) / w);
      EXPECT_DOUBLE_EQ(m.a21, -w * std::sin(w * h));
    }
  }
}

// SPECT on an irregular record of naccg samples against the plain reading.
void expectPlainSpectrum(int naccg, const std::vector<double>& periods, const std::vector<double>& damps) {
  std::vector<double> record = irregularRecord(naccg);
  auto run = makeRun(record, 0.01, periods, damps);
  run->accg.v[naccg] = 500.0;  // stale value after the record
  run->run();
  for (int k = 1; k <= run->ndc; ++k) {
    for (int l = 1; l <= run->nper; ++l) {
      double expected = plainSpectrumValue(record, 0.01, periods[static_cast<size_t>(l - 1)],
                                           damps[static_cast<size_t>(k - 1)]);
      EXPECT_EQ(std::bit_cast<uint64_t>(run->rcal(k, l)), std::bit_cast<uint64_t>(expected))
          << "k=" << k << " l=" << l << " got " << run->rcal(k, l) << " expected " << expected;
    }
  }
  EXPECT_EQ(run->accg.v[naccg], 500.0);
}

// The split time loop against the plain reading, bit for bit, with every
// kernel set that runs here, including records whose tail runs far past the
// sample capacity and a one-sample record whose first interval must run
// toward zero, not toward sample 2.
TEST(SpectRecord, MatchesZeroPaddedIntegrationBitForBit) {
  struct Case {
    const char* name;
    int naccg;
    std::vector<double> periods, damps;
  };
  const std::vector<Case> cases = {
      // Passes the record-length allowance (7985 + 2 * 0.05 / 0.01 < 8000)
      // while the tail of 0.05 s needs samples up to 8005.
      {"short longest period", 7985, {0.02, 0.035, 0.05}, {0.05, 0.0}},
      {"full record, long periods", 8000, {0.5, 3.0, 10.0}, {0.05}},
      {"sub-steps and shortest period", 300, {0.0, 0.0005, 0.002, 0.0133, 0.099, 0.1, 0.2}, {0.02, 0.9}},
      {"single sample", 1, {0.05, 1.0}, {0.05}},
      {"two samples", 2, {0.03, 1.0}, {0.05}},
      {"grid of many periods", 3000, logPeriods(0.02, 6.0, 37), {0.05, 0.1, 0.0}},
  };
  for (const kernels::KernelSet* set : kernels::compiledKernelSets()) {
    if (!kernels::runsHere(set->isa)) continue;
    const kernels::ForcedKernels forced(*set);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(set->name) + ", " + c.name);
      expectPlainSpectrum(c.naccg, c.periods, c.damps);
    }
  }
}

TEST(SpectRecord, NegatedRecordGivesNegatedSpectrum) {
  std::vector<double> record = irregularRecord(1500);
  std::vector<double> negated(record.size());
  std::transform(record.begin(), record.end(), negated.begin(), [](double a) { return -a; });
  const std::vector<double> periods = {0.02, 0.05, 0.3, 1.0, 4.0};
  const std::vector<double> damps = {0.0, 0.05, 0.2};
  auto pos = makeRun(record, 0.01, periods, damps);
  auto neg = makeRun(negated, 0.01, periods, damps);
  pos->run();
  neg->run();
  for (int k = 1; k <= 3; ++k)
    for (int l = 1; l <= 5; ++l) {
      EXPECT_NE(pos->rcal(k, l), 0.0);
      EXPECT_EQ(neg->rcal(k, l), -pos->rcal(k, l));
    }
}

TEST(SpectRecord, ZeroRecordGivesZeroSpectrum) {
  auto run = makeRun(std::vector<double>(800, 0.0), 0.01, {0.0, 0.05, 1.0, 8.0}, {0.0, 0.05});
  run->run();
  for (int k = 1; k <= 2; ++k)
    for (int l = 1; l <= 4; ++l) EXPECT_EQ(run->rcal(k, l), 0.0);
}

// A constant record is a step load: up to the last sample the displacement
// follows -(a0/w2)(1 - E^n (cos(n wd h) + (zeta w / wd) sin(n wd h))), and its
// first overshoot outweighs anything after the release.
TEST(SpectRecord, ConstantRecordFollowsExactStepResponse) {
  const double a0 = 100.0, dt = 0.01;
  const int naccg = 400;
  for (double period : {0.05, 0.5}) {
    for (double zeta : {0.0, 0.05}) {
      SCOPED_TRACE(std::to_string(period) + " " + std::to_string(zeta));
      auto run = makeRun(std::vector<double>(naccg, a0), dt, {period}, {zeta});
      run->run();
      OscillatorSteps o = oscillatorSteps(period, dt);
      double w = o.wn, wd = w * std::sqrt(1.0 - zeta * zeta);
      double peak = 0.0;
      for (int n = 1; n <= (naccg - 1) * o.nsub; ++n) {
        double x =
            -(a0 / (w * w)) * (1.0 - std::exp(-zeta * w * o.h * n) *
                                         (std::cos(n * wd * o.h) + (zeta * w / wd) * std::sin(n * wd * o.h)));
        if (std::fabs(x) > std::fabs(peak)) peak = x;
      }
      EXPECT_LT(peak, 0.0);
      EXPECT_NEAR(run->rcal(1, 1), w * peak, 1e-9 * std::fabs(w * peak));
    }
  }
}

// Ground acceleration at time t, linear between samples and zero after the record.
double groundAt(const std::vector<double>& record, double dt, double t) {
  double pos = t / dt;
  auto i = static_cast<size_t>(std::floor(pos));
  auto sample = [&](size_t j) { return j < record.size() ? record[j] : 0.0; };
  double frac = pos - static_cast<double>(i);
  return sample(i) + frac * (sample(i + 1) - sample(i));
}

// Peak displacement by classical Runge-Kutta with many steps per sub-step,
// looked at the same instants as the recurrence.
double rungeKuttaPeak(const std::vector<double>& record, double dt, double w, double zeta, double h,
                      long subSteps) {
  const int inner = 40;
  const double k = h / inner;
  double x = 0.0, v = 0.0, peak = 0.0;
  auto accel = [&](double t, double xx, double vv) {
    return -groundAt(record, dt, t) - 2.0 * zeta * w * vv - w * w * xx;
  };
  for (long j = 0; j < subSteps; ++j) {
    for (int i = 0; i < inner; ++i) {
      double t = static_cast<double>(j) * h + i * k;
      double k1x = v, k1v = accel(t, x, v);
      double k2x = v + 0.5 * k * k1v, k2v = accel(t + 0.5 * k, x + 0.5 * k * k1x, v + 0.5 * k * k1v);
      double k3x = v + 0.5 * k * k2v, k3v = accel(t + 0.5 * k, x + 0.5 * k * k2x, v + 0.5 * k * k2v);
      double k4x = v + k * k3v, k4v = accel(t + k, x + k * k3x, v + k * k3v);
      x += k / 6.0 * (k1x + 2.0 * k2x + 2.0 * k3x + k4x);
      v += k / 6.0 * (k1v + 2.0 * k2v + 2.0 * k3v + k4v);
    }
    if (std::fabs(x) > std::fabs(peak)) peak = x;
  }
  return peak;
}

TEST(SpectRecord, AgreesWithIndependentIntegrationOfSinusoid) {
  const double dt = 0.01;
  const int naccg = 600;
  std::vector<double> record(naccg);
  for (size_t i = 0; i < record.size(); ++i)
    record[i] = 200.0 * std::sin(6.283185307179586 * static_cast<double>(i) * dt / 0.3);
  for (double period : {0.05, 0.3, 1.2}) {
    for (double zeta : {0.0, 0.05}) {
      SCOPED_TRACE(std::to_string(period) + " " + std::to_string(zeta));
      auto run = makeRun(record, dt, {period}, {zeta});
      run->run();
      OscillatorSteps o = oscillatorSteps(period, dt);
      long subSteps = static_cast<long>(naccg + o.ntail - 1) * o.nsub;
      double expected = o.wn * rungeKuttaPeak(record, dt, o.wn, zeta, o.h, subSteps);
      EXPECT_NEAR(run->rcal(1, 1), expected, 1e-6 * std::fabs(expected));
    }
  }
}

TEST(SpectBounds, WritesOnlyRequestedElements) {
  struct Case {
    int ndc, nper;
  };
  for (Case c : std::vector<Case>{{2, 3}, {0, 3}, {2, 0}}) {
    auto run = makeRun(irregularRecord(200), 0.01, {0.1, 0.2, 0.4, 0.8}, {0.02, 0.05, 0.1});
    for (double& r : run->rcal.v.v) r = 7.0;
    run->ndc = c.ndc;
    run->nper = c.nper;
    run->run();
    for (int k = 1; k <= kMaxDamping; ++k)
      for (int l = 1; l <= kMaxPeriods; ++l) {
        bool written = k <= c.ndc && l <= c.nper;
        EXPECT_EQ(run->rcal(k, l) != 7.0, written)
            << "ndc=" << c.ndc << " nper=" << c.nper << " k=" << k << " l=" << l;
      }
  }
}

TEST(SpectFailure, EndsTheRun) {
  struct Case {
    const char* name;
    int naccg, nper, ndc;
    double period, zeta;
    int status;
    const char* text;
  };
  const int bounds = testsupport::severeStatus(161);
  const char* boundsLine = "forrtl: severe (161): Program Exception - array bounds exceeded";
  const std::vector<Case> cases = {
      {"period beyond a million steps", 100, 1, 1, 2.0e4, 0.05, 3, "- sin: DOMAIN error"},
      {"damping above critical", 100, 1, 1, 0.5, 1.5, 3, "- sqrt: DOMAIN error"},
      {"time loop end never reached", -100, 1, 1, 0.05, 0.05, bounds, boundsLine},
      {"record longer than capacity", 8002, 1, 1, 0.5, 0.05, bounds, boundsLine},
      {"more damping values than capacity", 100, 1, 11, 0.5, 0.05, bounds, boundsLine},
      {"more periods than capacity", 100, 301, 1, 0.5, 0.05, bounds, boundsLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = makeRun(irregularRecord(100), 0.01, {}, {});
    for (double& t : run->tper.v) t = c.period;
    for (double& z : run->damp.v) z = c.zeta;
    run->naccg = c.naccg;
    run->nper = c.nper;
    run->ndc = c.ndc;
    auto end = testsupport::runInProcess([&] { run->run(); });
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.status, c.status);
    EXPECT_NE(end.stderrText.find(c.text), std::string::npos) << end.stderrText;
  }
}

// Critical damping makes the step matrices NaN without a failure; a NaN
// displacement never compares above the peak, so the peak stays 0.
TEST(SpectFailure, CriticalDampingRunsOnWithNaNMatrices) {
  StepMatrices m = PCN04(1.0, 12.566370964050293, 0.01);
  EXPECT_TRUE(std::isnan(m.a11) && std::isnan(m.a12) && std::isnan(m.b11) && std::isnan(m.b22));
  auto run = makeRun(irregularRecord(100), 0.01, {0.5}, {1.0});
  auto end = testsupport::runInProcess([&] { run->run(); });
  EXPECT_FALSE(end.ended);
  EXPECT_EQ(run->rcal(1, 1), 0.0);
}

}  // namespace
}  // namespace groundsim
