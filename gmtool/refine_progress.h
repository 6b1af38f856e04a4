// What gmtool refine shows while it matches, on standard error: on a terminal
// one line rewritten in place as each motion is matched (a bar, done/total,
// converged so far, elapsed time); elsewhere, such as a batch system's log,
// one plain line per matched motion.
#pragma once

#include <cstddef>
#include <iosfwd>

#include "gmtool/progress_line.h"

namespace gmtool {

class RefineProgress {
 public:
  RefineProgress(std::ostream& out, size_t total, bool terminal);
  // Motion `motion` (from 1) is matched; converged as the matcher judged it.
  void matched(size_t motion, bool converged);
  void finish();  // ends the terminal line

 private:
  void draw();

  std::ostream& out_;
  size_t total_;
  bool terminal_;
  bool finished_ = false;
  size_t done_ = 0;
  size_t converged_ = 0;
  Stopwatch clock_;
};

}  // namespace gmtool
