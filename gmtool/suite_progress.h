// What a suite shows while it runs, on standard error: on a terminal one line
// rewritten in place (a bar, done/total, failures, elapsed time); elsewhere,
// such as a batch system's log, one plain line per finished run.
#pragma once

#include <chrono>
#include <iosfwd>

#include "gmtool/progress_line.h"
#include "gmtool/suite_run.h"

namespace gmtool {

class SuiteProgress {
 public:
  SuiteProgress(std::ostream& out, size_t total, bool terminal);
  void ended(const DeckRun& run);
  void tick();    // redraws the terminal line when time has passed
  void finish();  // ends the terminal line

 private:
  void draw();

  std::ostream& out_;
  size_t total_;
  bool terminal_;
  size_t done_ = 0;
  size_t failed_ = 0;
  Stopwatch clock_;
  std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace gmtool
