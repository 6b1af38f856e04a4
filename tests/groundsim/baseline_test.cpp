#include "groundsim/baseline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/groundsim/motion_fixture.h"
#include "tests/support/one_based.h"

namespace groundsim {
namespace {

using testsupport::oneBased;

constexpr double kDt = 0.01;

using fixture::Motion;

TEST(Baseline, ConstantRecordLosesItsQuadraticFit) {
  Motion f;
  f.p->dt = kDt;
  f.s->naccg = 2001;
  for (int n = 1; n <= 2001; ++n) f.s->accg(n) = 1.0;
  f.s->accg(2002) = 50.0;  // beyond the record: neither read nor written

  const BaselineFit fit = fitBaseline(*f.p, *f.s);
  EXPECT_NEAR(fit.c0, 1.00938, 5e-6);
  EXPECT_NEAR(fit.c1, -0.0033773, 5e-8);
  EXPECT_NEAR(fit.c2, 0.00021337, 5e-9);

  correctBaseline(*f.p, *f.s);
  EXPECT_EQ(f.s->accg(1), 1.0 - fit.c0);
  for (int n = 1; n <= 2001; ++n) ASSERT_LT(std::fabs(f.s->accg(n)), 0.028) << "sample " << n;
  EXPECT_EQ(f.s->accg(2002), 50.0);
}

TEST(Baseline, SampleOneOfASynthesisedRecordBecomesMinusC0) {
  Motion f;
  f.p->dt = kDt;
  f.s->naccg = 1001;
  for (int n = 2; n <= 1001; ++n) f.s->accg(n) = std::sin(0.37 * n) + 0.2;
  const BaselineFit fit = fitBaseline(*f.p, *f.s);
  correctBaseline(*f.p, *f.s);
  EXPECT_EQ(f.s->accg(1), -fit.c0);
  EXPECT_NE(fit.c0, 0.0);
}

struct PeakCase {
  const char* name;
  double pga;
  std::vector<double> before, after;
};

TEST(PeakScaling, OnlyExcessSamplesShrinkAndOnlyThePeakGrows) {
  const std::vector<PeakCase> cases = {
      {"r = 2 halves the samples above pga",
       250.0,
       {100.0, -500.0, 300.0, 250.0, -260.0, -250.0},
       {100.0, -250.0, 150.0, 250.0, -130.0, -250.0}},
      {"r = 0.4 raises the peak alone", 250.0, {40.0, -100.0, 99.0, 60.0}, {40.0, -250.0, 99.0, 60.0}},
      {"earliest of equal peaks", 250.0, {10.0, 100.0, -100.0, 100.0}, {10.0, 250.0, -100.0, 100.0}},
      {"peak at sample 1, raised", 250.0, {-100.0, 50.0, 20.0}, {-250.0, 50.0, 20.0}},
      {"peak at sample 1, lowered", 250.0, {-1000.0, 500.0, 20.0}, {-250.0, 125.0, 20.0}},
      {"peak equal to pga", 250.0, {-250.0, 20.0}, {-250.0, 20.0}},
      {"pga 0 flattens every sample", 0.0, {3.0, -2.0, 0.0}, {0.0, -0.0, 0.0}},
      {"all zero stays zero", 250.0, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
      {"all zero with pga 0", 0.0, {0.0, 0.0}, {0.0, 0.0}},
  };
  for (const PeakCase& c : cases) {
    SCOPED_TRACE(c.name);
    Motion f;
    f.p->pga = c.pga;
    f.s->naccg = static_cast<int>(c.before.size());
    for (int n = 1; n <= f.s->naccg; ++n) f.s->accg(n) = oneBased(c.before, n);
    f.s->accg(f.s->naccg + 1) = 9999.0;  // beyond the record
    scaleToPeak(*f.p, *f.s);
    for (int n = 1; n <= f.s->naccg; ++n) {
      EXPECT_DOUBLE_EQ(f.s->accg(n), oneBased(c.after, n)) << "sample " << n;
      EXPECT_EQ(std::signbit(f.s->accg(n)), std::signbit(oneBased(c.after, n))) << "sample " << n;
    }
    EXPECT_EQ(f.s->accg(f.s->naccg + 1), 9999.0);
  }
}

TEST(PeakScaling, EmptyRecordIsLeftAlone) {
  for (int naccg : {0, -98}) {
    Motion f;
    f.p->pga = 250.0;
    f.s->naccg = naccg;
    f.s->accg(1) = 7.0;
    scaleToPeak(*f.p, *f.s);
    EXPECT_EQ(f.s->accg(1), 7.0);
  }
}

TEST(Baseline, EmptyOrSingleSampleRecordReadsNothingBeyondIt) {
  for (int naccg : {0, 1}) {
    Motion f;
    f.p->dt = kDt;
    f.s->naccg = naccg;
    f.s->accg(1) = 0.0;
    f.s->accg(2) = 7.0;
    correctBaseline(*f.p, *f.s);
    EXPECT_EQ(f.s->accg(1), 0.0);
    EXPECT_EQ(f.s->accg(2), 7.0);
  }
}

}  // namespace
}  // namespace groundsim
