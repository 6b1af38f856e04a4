#include "problem/target_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recordfiles/input_error.h"

namespace {

using problem::TargetCurve;
using problem::TargetTable;

TargetTable parse(const std::string& bytes) { return problem::parseTargetTable(bytes, "t.csv"); }

// Pseudo-acceleration in g becomes the deck's pseudo-velocity in cm/s,
// PSA 981 T / (2 pi); pseudo-velocity is taken as it is.
TEST(TargetTable, ReadsEachFormOfHeader) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::optional<double>> dampings;  // per curve, in column order
    std::vector<double> periods;
    std::vector<std::vector<double>> psv;  // per curve
  } cases[] = {
      {"pseudo-acceleration",
       "period_s,psa_g\n0.1,0.5\n1.0,0.25\n",
       {std::nullopt},
       {0.1, 1.0},
       {{7.806549958657468, 39.03274979328733}}},
      {"pseudo-velocity, periods last",
       "psv_cm_s , period_s\n10,0.1\n 20 ,2\n",
       {std::nullopt},
       {0.1, 2},
       {{10, 20}}},
      {"one column per damping, either quantity",
       "# site spectrum\r\nperiod_s,psv_cm_s_d0.02,psa_g_d0.10\r\n0.1,10,0.5\r\n\r\n2,30,0.3\r\n",
       {0.02, 0.1},
       {0.1, 2},
       {{10, 30}, {7.806549958657468, 93.6785995038896}}},
      {"spreadsheet: byte order mark, quoted names",
       "\xEF\xBB\xBF\"period_s\",\"psa_g_d.05\"\n1E-1,5E-1\n1.,.25\n",
       {0.05},
       {0.1, 1.0},
       {{7.806549958657468, 39.03274979328733}}},
  };
  for (const auto& c : cases) {
    const TargetTable table = parse(c.bytes);
    ASSERT_EQ(table.curves.size(), c.dampings.size()) << c.what;
    for (size_t i = 0; i < c.dampings.size(); ++i) {
      const TargetCurve& curve = table.curves[i];
      EXPECT_EQ(curve.damping, c.dampings[i]) << c.what;
      EXPECT_EQ(curve.periods, c.periods) << c.what;
      ASSERT_EQ(curve.psv.size(), c.psv[i].size()) << c.what;
      for (size_t j = 0; j < curve.psv.size(); ++j)
        EXPECT_NEAR(curve.psv[j], c.psv[i][j], 1e-13 * c.psv[i][j]) << c.what << " " << i << " " << j;
    }
  }
}

// A damping is a number, however it is written; a column without one stands
// for any damping, and a damping without a column is refused.
TEST(TargetTable, FindsTheColumnForADamping) {
  const TargetTable damped = parse("period_s,psa_g_d0.050,psa_g_d0.1\n0.1,1,2\n1,1,2\n");
  EXPECT_EQ(problem::curveForDamping(damped, 0.05).column, "psa_g_d0.050");
  EXPECT_EQ(problem::curveForDamping(damped, 0.10).column, "psa_g_d0.1");
  try {
    problem::curveForDamping(damped, 0.02);
    ADD_FAILURE() << "no column for 0.02, yet found";
  } catch (const recordfiles::InputError& e) {
    EXPECT_STREQ(e.what(), "t.csv:1: no column for damping 0.02; the table has columns for 0.05, 0.1");
  }
  const TargetTable plain = parse("period_s,psa_g\n0.1,1\n1,1\n");
  EXPECT_EQ(problem::curveForDamping(plain, 0.02).column, "psa_g");
}

TEST(TargetTable, SaysWhetherItCoversABand) {
  const TargetTable table = parse("period_s,psa_g\n# from 0.05 s\n0.05,1\n0.5,1\n3,0.2\n");
  const TargetCurve& curve = table.curves.front();
  EXPECT_NO_THROW(problem::requireCoverage(table, curve, 0.05, 3));
  EXPECT_NO_THROW(problem::requireCoverage(table, curve, 0.1, 2));
  const struct {
    double shortest, longest;
    const char* message;
  } cases[] = {
      {0.02, 3, "t.csv:3: psa_g runs from 0.05 to 3 s and does not cover 0.02 to 3 s"},
      {0.05, 4, "t.csv:5: psa_g runs from 0.05 to 3 s and does not cover 0.05 to 4 s"},
  };
  for (const auto& c : cases) {
    try {
      problem::requireCoverage(table, curve, c.shortest, c.longest);
      ADD_FAILURE() << c.message << ": covered";
    } catch (const recordfiles::InputError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(TargetTable, RefusesWhatIsNotOneSpectrumPerDamping) {
  const std::string rows = "0.1,1\n1,2\n";
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "t.csv: no header line"},
      {"comments only", "# nothing\n\n", "t.csv: no header line"},
      {"unknown column", "period_s,sa_g\n" + rows,
       "t.csv:1: unknown column \"sa_g\"; a target table has period_s"},
      {"unit not ours", "period_s,psa_cm_s2\n" + rows, "t.csv:1: unknown column \"psa_cm_s2\""},
      {"no period column", "t,psa_g\n" + rows, "t.csv:1: unknown column \"t\""},
      {"period column missing", "psa_g\n1\n2\n", "t.csv:1: no period_s column"},
      {"two period columns", "period_s,period_s,psa_g\n", "t.csv:1: two period_s columns"},
      {"no value column", "period_s\n0.1\n1\n", "t.csv:1: no psa_g or psv_cm_s column"},
      {"damping not a number", "period_s,psa_g_dx\n" + rows, "t.csv:1: column \"psa_g_dx\": \"x\" after _d"},
      {"damping in percent", "period_s,psa_g_d5\n" + rows,
       "t.csv:1: column \"psa_g_d5\": damping 5 is not a ratio between 0 and 1 (5 % is d0.05)"},
      {"the same damping twice", "period_s,psa_g_d0.1,psv_cm_s_d0.10\n0.1,1,1\n1,2,2\n",
       "t.csv:1: columns psa_g_d0.1 and psv_cm_s_d0.10 are both for damping 0.1"},
      {"two columns without damping", "period_s,psa_g,psv_cm_s\n0.1,1,1\n1,2,2\n",
       "t.csv:1: columns psa_g and psv_cm_s are both without a damping"},
      {"with and without damping", "period_s,psa_g_d0.05,psa_g\n0.1,1,1\n1,2,2\n",
       "t.csv:1: column psa_g has no damping but psa_g_d0.05 has one"},
      {"a period repeated", "period_s,psa_g\n0.1,1\n0.1,2\n",
       "t.csv:3: period 0.1 s does not increase on the 0.1 s before it"},
      {"periods decreasing", "period_s,psa_g\n1,1\n0.5,2\n",
       "t.csv:3: period 0.5 s does not increase on the 1 s before it"},
      {"a period a part in 1e12 after the one before", "period_s,psa_g\n1,0.5\n1.000000000001,0.4\n",
       "t.csv:3: period 1.000000000001 s does not increase on the 1 s before it, by more than a billionth"},
      {"a zero period", "period_s,psa_g\n0,1\n1,2\n", "t.csv:2: period_s must be positive, found 0"},
      {"a negative value", "period_s,psa_g\n0.1,-1\n1,2\n", "t.csv:2: psa_g must be positive, found -1"},
      {"a zero value", "period_s,psv_cm_s_d0.05\n0.1,1\n1,0.0\n",
       "t.csv:3: psv_cm_s_d0.05 must be positive, found 0.0"},
      {"nan", "period_s,psa_g\n0.1,nan\n1,2\n", "t.csv:2: psa_g \"nan\" is not a finite number"},
      {"infinity", "period_s,psa_g\ninf,1\n1,2\n", "t.csv:2: period_s \"inf\" is not a finite number"},
      {"beyond any spectrum", "period_s,psa_g\n0.1,1\n1e300,1e300\n",
       "t.csv:3: psa_g 1e300 is beyond any spectrum"},
      {"an empty cell", "period_s,psa_g\n0.1,\n1,2\n", "t.csv:2: psa_g \"\" is not a finite number"},
      {"a short row", "period_s,psa_g\n0.1\n1,2\n", "t.csv:2: expected 2 cells like the header, found 1"},
      {"one period", "period_s,psa_g\n0.1,1\n", "t.csv: 1 period; a target spectrum needs at least two"},
      {"no periods", "period_s,psa_g\n", "t.csv: 0 periods; a target spectrum needs at least two"},
  };
  for (const auto& c : cases) {
    try {
      parse(c.bytes);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const recordfiles::InputError& e) {
      EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << c.what << ": " << e.what();
    }
  }
}

}  // namespace
