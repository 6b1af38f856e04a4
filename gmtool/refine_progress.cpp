#include "gmtool/refine_progress.h"

#include <ostream>
#include <string>

#include "gmtool/progress_line.h"

namespace gmtool {

RefineProgress::RefineProgress(std::ostream& out, size_t total, bool terminal)
    : out_(out), total_(total), terminal_(terminal) {
  if (terminal_) draw();
}

double RefineProgress::elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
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
       << secondsText(elapsed(), 2) << '\n'
       << std::flush;
}

void RefineProgress::finish() {
  if (!terminal_ || finished_) return;
  finished_ = true;
  out_ << '\n' << std::flush;
}

void RefineProgress::draw() {
  out_ << kLineStart << progressBar(done_, total_) << " " << done_ << "/" << total_ << " motions matched, "
       << converged_ << " converged, " << secondsText(elapsed(), 1) << kClearToEnd << std::flush;
}

}  // namespace gmtool
