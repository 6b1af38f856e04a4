// Design targets as gmtool deck writes them, read back through groundsim's own
// reader: at every corner period a point on the code's spectrum, worked here
// by hand from its equations; the grid covered with margin; pga the
// spectrum's value at period 0; and a deck that groundsim completes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "deckinspection/deck_load.h"
#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::ScratchDir;

struct Corner {
  double period;  // s
  double sa;      // g
};

struct DesignCase {
  const char* name;
  std::string grid;    // the [grid] section
  std::string target;  // the [target] section
  double pga;          // g
  std::vector<Corner> corners;
};

std::string problemFile(const DesignCase& c) {
  return "title = \"" + std::string(c.name) +
         "\"\n[motion]\ndt = 0.02\nduration = 40.0\nseed = 0.25\ncount = 1\ncycles = 2\ndamping = 0.05\n"
         "[envelope]\nshape = \"trapezoid\"\nrise = 4.0\nlevel = 20.0\n" +
         c.grid + c.target;
}

double psv(double saG, double t) { return saG * 981.0 * t / (2.0 * std::numbers::pi); }

TEST(GmtoolDeckDesign, WritesTheSpectrumAtEveryCornerAndCoversTheGrid) {
  const double eta10 = std::sqrt(10.0 / 15.0);  // EN 1998-1 eq. (3.6) at 10 %
  const DesignCase cases[] = {
      // Table 3.2, ground B: S 1.2, TB 0.15, TC 0.5, TD 2.0; plateau 2.5 ag S = 0.9 g.
      {"EC8 type 1 ground B",
       "[grid]\nfirst = 0.04\nlast = 4.0\ncount = 40\n",
       "[target]\ndesign = \"EC8\"\ntype = 1\nground = \"B\"\nag = 0.3\n",
       0.36,
       {{0.15, 0.9}, {0.5, 0.9}, {2.0, 0.9 * 0.5 / 2.0}}},
      // Table 3.3, ground D: S 1.8, TB 0.1, TC 0.3, TD 1.2; the spectrum at 10 %.
      {"EC8 type 2 ground D at 10 %",
       "[grid]\nfirst = 0.03\nlast = 3.0\ncount = 40\n",
       "[target]\ndesign = \"EC8\"\ntype = 2\nground = \"D\"\nag = 0.1\ndamping = 0.1\n",
       0.18,
       {{0.1, 0.45 * eta10}, {0.3, 0.45 * eta10}, {1.2, 0.45 * eta10 * 0.3 / 1.2}}},
      // SDS 1.0, SD1 0.6, TL 8: T0 0.12 s, TS 0.6 s.
      {"ASCE 7",
       "[grid]\nperiods = [0.04, 0.1, 0.3, 1.0, 3.0, 9.0]\n",
       "[target]\ndesign = \"ASCE7\"\nsds = 1.0\nsd1 = 0.6\ntl = 8.0\n",
       0.4,
       {{0.12, 1.0}, {0.6, 1.0}, {8.0, 0.6 / 8.0}}},
  };
  for (const DesignCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("problem.toml", problemFile(c));
    const testsupport::CommandRun run = testsupport::runGmtool({"deck", "problem.toml"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.stderrText;

    const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir.path() / "DATA");
    const groundsim::MotionProblem& p = *deck.problem;
    EXPECT_NEAR(p.pga, c.pga * 981.0, 1e-9);
    ASSERT_GT(p.nresp, 2);
    EXPECT_LE(p.nresp, 1010);
    EXPECT_LE(p.xresp(1), p.tper(1) / 1.09);
    EXPECT_GE(p.xresp(p.nresp), p.tper(p.nper) * 1.09);
    for (int i = 2; i <= p.nresp; ++i) ASSERT_GT(p.xresp(i), p.xresp(i - 1)) << "point " << i;
    for (const Corner& corner : c.corners) {
      int found = 0;
      for (int i = 1; i <= p.nresp; ++i)
        if (std::fabs(p.xresp(i) - corner.period) < 1e-12) found = i;
      ASSERT_NE(found, 0) << "no point at " << corner.period << " s";
      const double expected = psv(corner.sa, corner.period);
      EXPECT_NEAR(p.yresp(found), expected, 1e-6 * expected) << corner.period << " s";
    }

    const testsupport::ProgramRun groundsim = testsupport::runProgram(GROUNDSIM_EXE, dir);
    EXPECT_EQ(groundsim.status, 0) << groundsim.stderrText;
    const std::string accres = dir.read("ACCRES").value_or("");
    EXPECT_EQ(std::count(accres.begin(), accres.end(), '\n'), deck.samplesPerMotion);
  }
}

// Points given as pseudo-acceleration reach the deck as pseudo-velocity.
TEST(GmtoolDeckDesign, WritesPseudoAccelerationPointsAsPseudoVelocity) {
  const DesignCase c{"psa points",
                     "[grid]\nfirst = 0.04\nlast = 4.0\ncount = 20\n",
                     "[target]\nquantity = \"psa\"\npoints = [[0.03, 0.3], [0.5, 0.75], [5.0, 0.05]]\n",
                     0.0,
                     {}};
  ScratchDir dir;
  std::string text = problemFile(c);
  text.insert(text.find("seed"), "pga = 0.3\n");
  dir.write("problem.toml", text);
  ASSERT_EQ(testsupport::runGmtool({"deck", "problem.toml"}, dir.path()).status, 0);
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(dir.path() / "DATA");
  const groundsim::MotionProblem& p = *deck.problem;
  ASSERT_EQ(p.nresp, 3);
  const double expected[] = {psv(0.3, 0.03), psv(0.75, 0.5), psv(0.05, 5.0)};
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(p.yresp(i), expected[i - 1], 1e-6 * expected[i - 1]) << i;
}

}  // namespace
