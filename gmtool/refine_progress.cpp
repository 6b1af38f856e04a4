#include "gmtool/refine_progress.h"

#include <ostream>
#include <string>

#include "gmtool/progress_line.h"

namespace gmtool {

RefineProgress::RefineProgress(std::ostream& out, size_t total, bool terminal)
    : out_(out), total_(total), terminal_(terminal) {
  if (terminal_) draw();
}

void RefineProgress::matched(size_t motion, bool converged) {
  ++done_;
  if (converged) ++converged_;
  if (terminal_) {
    draw();
    return;
  }
  out_ << "[" << done_ << "/" << total_ << "] motion " << motion
       << (converged ? " converged" : " not converged") << "; " << converged_ << " converged so far, "
       << secondsText(clock_.seconds(), 2) << '\n'
       << std::flush;
}

void RefineProgress::finish() {
  if (!terminal_ || finished_) return;
  finished_ = true;
  out_ << '\n' << std::flush;
}

void RefineProgress::draw() {
  out_ << kLineStart << progressBar(done_, total_) << " " << done_ << "/" << total_ << " motions matched, "
       << converged_ << " converged, " << secondsText(clock_.seconds(), 1) << kClearToEnd << std::flush;
}

}  // namespace gmtool
