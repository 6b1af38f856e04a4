// What the report tests share: a shipped example run by groundsim in a
// scratch folder, and the report's CSV tables read back as numbers.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/csv_table.h"
#include "tests/support/program_run.h"

namespace reporttest {

// A scratch folder holding examples/groundsim/<name>/DATA and the "ACCRES"
// groundsim writes for it.
inline std::unique_ptr<testsupport::ScratchDir> runExample(const std::string& name) {
  auto dir = std::make_unique<testsupport::ScratchDir>();
  dir->write("DATA", testsupport::readSourceFile("examples/groundsim/" + name + "/DATA"));
  const testsupport::ProgramRun run = testsupport::runProgram(GROUNDSIM_EXE, *dir);
  EXPECT_EQ(run.status, 0) << run.stderrText;
  return dir;
}

using testsupport::csvRows;
using testsupport::Rows;

inline double number(const std::string& cell) {
  double v = 0.0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
  EXPECT_TRUE(error == std::errc() && end == cell.data() + cell.size()) << "not a number: \"" << cell << "\"";
  return v;
}

}  // namespace reporttest
