// The pulse-like example as the tests that refine and report it start from:
// its deck through groundsim, then faultwave's pulse on the three motions.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/command_run.h"
#include "tests/support/program_run.h"

namespace pulsetest {

// Writes the example's DATA and ACCRES into `dir` and the pulse-like set,
// with the pulse of examples/pulse-like/NOTES.md, into `dir`/pulse-like.
inline void writePulseLikeExample(testsupport::ScratchDir& dir) {
  dir.write("problem.toml", testsupport::readSourceFile("examples/pulse-like/problem.toml"));
  ASSERT_EQ(testsupport::runGmtool({"deck", "problem.toml"}, dir.path()).status, 0);
  ASSERT_EQ(testsupport::runProgram(GROUNDSIM_EXE, dir).status, 0);
  const testsupport::CommandRun pulse =
      testsupport::runGmtool({"pulse-like", ".", "--amplitude", "60", "--frequency", "0.5", "--gamma", "2.5",
                              "--phase", "90", "--arrival", "4", "--out", "pulse-like"},
                             dir.path());
  ASSERT_EQ(pulse.status, 0) << pulse.stderrText;
}

}  // namespace pulsetest
