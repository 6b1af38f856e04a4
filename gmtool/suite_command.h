// gmtool suite as a function: the command line's values in, the table on
// `out`, progress and notes on `err`, the exit status back.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "gmtool/program_location.h"

namespace gmtool {

struct SuiteArguments {
  std::vector<std::filesystem::path> dirs;
  std::optional<long long> jobs;  // as given, signed so that -1 is refused too; default: one per core
  std::optional<std::string> shard;
  bool report = false;
  bool skipDone = false;
  std::optional<std::filesystem::path> groundsim;  // default: the first in `self.folders`
  bool terminal = false;
};

// `self` is gmtool: its folders hold groundsim, and its executable writes
// the reports.
int runSuiteCommand(const SuiteArguments& arguments, const GmtoolLocation& self, std::ostream& out,
                    std::ostream& err);

}  // namespace gmtool
