// A misspelt key is named as written, with the key it most likely means,
// whether it stands for a required key (which is then missing) or an optional one.
#include <gtest/gtest.h>

#include <string>

#include "problem/problem_file.h"

namespace {

const std::string kValid =
    "title = \"keys\"\n"
    "[motion]\ndt = 0.01\nduration = 20.0\npga = 0.3\nseed = 0.1234\ncount = 1\ncycles = 2\ndamping = 0.05\n"
    "[envelope]\nshape = \"trapezoid\"\nrise = 2.0\nlevel = 8.0\n"
    "[grid]\nfirst = 0.04\nlast = 4.0\ncount = 20\n"
    "[target]\npoints = [[0.03, 2.0], [5.0, 23.4]]\n";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string refusal(const std::string& text) {
  try {
    problem::parseProblem(text);
  } catch (const problem::ProblemError& e) {
    return std::to_string(e.origin.line) + ": " + e.what();
  }
  return "accepted";
}

TEST(ProblemKeys, AMisspeltKeyIsNamedWithTheKeyMeant) {
  struct Case {
    const char *from, *to;
    std::string refusal;
  };
  const Case cases[] = {
      // Required keys: the misspelling, not the missing key, is the error.
      {"damping = ", "dampng = ", "9: motion.dampng: unknown key \"dampng\" (did you mean \"damping\"?)"},
      {"[motion]", "[moton]", "2: moton: unknown key \"moton\" (did you mean \"motion\"?)"},
      {"shape = ", "Shape = ", "11: envelope.Shape: unknown key \"Shape\" (did you mean \"shape\"?)"},
      // A generated grid is read when periods are absent, so a misspelt
      // `periods` must not be reported as a missing `first`.
      {"first = 0.04\nlast = 4.0\ncount = 20", "period = [0.04, 4.0]",
       "15: grid.period: unknown key \"period\" (did you mean \"periods\"?)"},
      // Optional keys and tables: found among the keys left over.
      {"level = ", "levle = ", "13: envelope.levle: unknown key \"levle\" (did you mean \"level\"?)"},
      {"[target]", "[traget]", "18: traget: unknown key \"traget\" (did you mean \"target\"?)"},
      {"title = ", "titel = ", "1: titel: unknown key \"titel\" (did you mean \"title\"?)"},
      // Only keys the form reads are suggested: `ground` belongs to a design target.
      {"points = ", "quantity = \"psv\"\ngrund = \"C\"\npoints = ",
       "20: target.grund: unknown key \"grund\""},
      // A key near to none stays unknown, and a required key missing stays missing.
      {"pga = 0.3", "pga = 0.3\nfoo = 1", "6: motion.foo: unknown key \"foo\""},
      {"seed = 0.1234\n", "", "2: motion.seed: missing (this key is required)"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(replaced(kValid, c.from, c.to)), c.refusal) << c.to;
}

TEST(ProblemKeys, AMisspeltDensityFormIsNamedRatherThanBothMissing) {
  EXPECT_EQ(refusal(kValid + "[density]\npionts = [[1.0, 2.0], [200.0, 3.0]]\n"),
            "21: density.pionts: unknown key \"pionts\" (did you mean \"points\"?)");
}

// The shortest and longest periods to reach belong to both kinds of grid.
TEST(ProblemKeys, AListedGridTakesTheShortestAndLongestPeriods) {
  const std::string listed = replaced(kValid, "first = 0.04\nlast = 4.0\ncount = 20",
                                      "periods = [0.04, 0.4, 4.0]\nshortest = 0.05\nlongest = 3.0");
  const problem::ProblemFile p = problem::parseProblem(listed);
  ASSERT_TRUE(p.grid.shortest && p.grid.longest);
  EXPECT_EQ(p.grid.shortest->value, 0.05);
  EXPECT_EQ(p.grid.longest->value, 3.0);
  EXPECT_EQ(refusal(replaced(listed, "shortest", "count = 3\nshortest")),
            "16: grid.count: not used with a listed grid (periods)");
}

}  // namespace
