// What the report reads for the page beyond a run's records: the spectra at
// the deck's other dampings, gmtool pulse-like's tables beside the records,
// and the seed of a refined run, each against a computation of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "reportdata/report_data.h"
#include "tests/gmtool/report_support.h"
#include "tests/support/command_run.h"

namespace {

// PSA (same units as acc) of a linear oscillator of `period` and `damping`
// under acc sampled at dt and taken as linear between samples: Newmark's
// average-acceleration method (Newmark 1959, beta 1/4, gamma 1/2) on steps of
// dt / 20, unconditionally stable and here far finer than the period. The
// report's spectra agree to within 1 %, far closer than a change of damping
// from 5 % to 2 % moves them (15 % and more).
double newmarkPsa(const std::vector<double>& acc, double dt, double period, double damping) {
  constexpr int kSubsteps = 20;
  const double w = 2.0 * std::numbers::pi / period, h = dt / kSubsteps;
  const double k = w * w, c = 2.0 * damping * w;
  const double keff = k + 2.0 * c / h + 4.0 / (h * h);
  double u = 0.0, v = 0.0, a = -acc[0], peak = 0.0;  // at rest at t = 0
  for (size_t i = 0; i + 1 < acc.size(); ++i)
    for (int s = 1; s <= kSubsteps; ++s) {
      const double ground = acc[i] + (acc[i + 1] - acc[i]) * s / kSubsteps;
      const double p = -ground + (4.0 / (h * h) * u + 4.0 / h * v + a) + c * (2.0 / h * u + v);
      const double next = p / keff;
      const double vNext = 2.0 / h * (next - u) - v;
      a = 4.0 / (h * h) * (next - u) - 4.0 / h * v - a;
      u = next;
      v = vNext;
      peak = std::max(peak, std::fabs(u));
    }
  return k * peak;
}

constexpr double kGravity = 981.0;  // cm/s2 in a g, as the deck's pga is entered
constexpr double kAgree = 1e-2;     // relative

TEST(ReportPageInputs, OtherDampingsAreTheRecordsResponseAtThoseDampings) {
  const auto dir = reporttest::runExample("listed-grid");  // damp(1) 0.05, damp(2) 0.02
  const reportdata::ReportData r = reportdata::buildReport(dir->path(), {});
  ASSERT_EQ(r.otherDampings.size(), 1u);
  EXPECT_EQ(r.otherDampings[0].damping, 0.02);
  const std::vector<double>& acc = r.motions[0].acceleration;
  for (size_t i = 0; i < r.spectra.periods.size(); i += 3) {
    const double period = r.spectra.periods[i];
    SCOPED_TRACE(period);
    EXPECT_NEAR(r.otherDampings[0].motions[0][i], newmarkPsa(acc, r.deck.dt, period, 0.02) / kGravity,
                kAgree * r.otherDampings[0].motions[0][i]);
    // and the first damping's spectrum is the 5 % one, not the 2 %
    EXPECT_NEAR(r.spectra.motions[0][i], newmarkPsa(acc, r.deck.dt, period, 0.05) / kGravity,
                kAgree * r.spectra.motions[0][i]);
  }
}

TEST(ReportPageInputs, APulseLikeFoldersBackgroundIsTheRecordLessThePulse) {
  const auto dir = reporttest::runExample("design-spectrum");
  const auto made =
      testsupport::runGmtool({"pulse-like", ".", "--amplitude", "40", "--frequency", "0.5", "--gamma", "2",
                              "--phase", "0", "--arrival", "3", "--out", "pulsed"},
                             dir->path());
  ASSERT_EQ(made.status, 0) << made.stderrText;
  const reportdata::ReportData r = reportdata::buildReport(dir->path() / "pulsed", {});
  ASSERT_TRUE(r.pulse.has_value());
  const reportdata::PulseFolder& p = *r.pulse;
  ASSERT_EQ(p.rows.size(), 2u);
  const reporttest::Rows table = reporttest::csvRows(*dir->read("pulsed/pulse-like.csv"));
  for (size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(p.rows[m].record, table[m + 1][0]);
    EXPECT_EQ(p.rows[m].indicator, reporttest::number(table[m + 1][3]));
    EXPECT_EQ(p.rows[m].resultPgv, reporttest::number(table[m + 1][5]));
  }
  const reporttest::Rows pulse = reporttest::csvRows(*dir->read("pulsed/pulse.csv"));
  ASSERT_EQ(pulse.size(), r.motions[0].acceleration.size() + 1);
  std::vector<double> background;
  for (size_t i = 0; i < r.motions[0].acceleration.size(); ++i)
    background.push_back(r.motions[0].acceleration[i] - reporttest::number(pulse[i + 1][1]));
  size_t nearTp = 0;
  for (size_t i = 0; i < r.spectra.periods.size(); i += 5) {
    const double period = r.spectra.periods[i];
    SCOPED_TRACE(period);
    EXPECT_NEAR(p.backgrounds[0][i], newmarkPsa(background, r.deck.dt, period, r.deck.damping) / kGravity,
                kAgree * p.backgrounds[0][i]);
    // Near the pulse's 2 s the pulse carries the motion and its background gave way to it.
    if (period > 1.6 && period < 2.5) {
      ++nearTp;
      for (size_t m = 0; m < 2; ++m) EXPECT_LT(p.backgrounds[m][i], 0.5 * p.psa[i]) << m;
    }
  }
  EXPECT_GT(nearTp, 0u);
}

TEST(ReportPageInputs, TheSeedIsTheRunRefinedFrom) {
  const auto dir = reporttest::runExample("design-spectrum");
  const auto refined = testsupport::runGmtool({"refine", ".", "--out", "refined"}, dir->path());
  ASSERT_EQ(refined.status, 0) << refined.stderrText;
  reportdata::ReportOptions options;
  options.seed = dir->path();
  const reportdata::ReportData r = reportdata::buildReport(dir->path() / "refined", options);
  const reportdata::ReportData seed = reportdata::buildReport(dir->path(), {});
  ASSERT_TRUE(r.seed.has_value());
  ASSERT_EQ(r.seed->motions.size(), 2u);
  for (size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(r.seed->motions[m].psa, seed.spectra.motions[m]);
    EXPECT_EQ(r.seed->motions[m].displacement, seed.motions[m].displacement);
    EXPECT_NE(r.seed->motions[m].acceleration, r.motions[m].acceleration);  // refinement changed the record
  }
}

}  // namespace
