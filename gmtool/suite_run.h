// gmtool suite: groundsim in each planned directory, N at a time, and what
// each run left.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "gmtool/suite_plan.h"

namespace gmtool {

struct SuiteOptions {
  size_t jobs = 1;
  bool report = false;              // also run "<gmtool> report DIR --json" after each good run
  std::filesystem::path groundsim;  // the program each directory runs
  std::filesystem::path gmtool;     // the program that writes the reports
  bool terminal = false;            // progress as a bar rewritten in place
};

struct DeckRun {
  std::filesystem::path dir;
  std::string status = "not run";  // exit status, "signal N", "stopped", "not run", or why it could not start
  bool succeeded = false;          // ended with exit status 0
  bool complete = false;           // groundsim ran to its end, whatever its status
  std::string message;             // the first line of groundsim's standard error
  std::string motions = "-";       // motions written / motions the deck implies
  double seconds = 0.0;
  std::optional<double> meanRatioMin;  // from the report, when it gives one
};

struct SuiteOutcome {
  std::vector<DeckRun> runs;  // in the plan's order
  int interruption = 0;       // SIGINT or SIGTERM that stopped the suite, or 0
};

// Each run's standard output and error are kept in DIR/groundsim.log.
inline constexpr const char* kRunLogName = "groundsim.log";

// Progress goes to `progress` while the runs go on.
SuiteOutcome runSuite(const SuitePlan& plan, const SuiteOptions& options, std::ostream& progress);

// One row per run: directory, status, motions, seconds, [mean_ratio_min,] message.
std::string formatSuiteTable(const SuiteOutcome& outcome, bool withReport);

}  // namespace gmtool
