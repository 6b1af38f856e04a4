#include "gmtool/suite_progress.h"

#include <ostream>
#include <string>

#include "gmtool/progress_line.h"

namespace gmtool {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

SuiteProgress::SuiteProgress(std::ostream& out, size_t total, bool terminal)
    : out_(out), total_(total), terminal_(terminal) {
  if (terminal_) draw();
}

void SuiteProgress::ended(const DeckRun& run) {
  ++done_;
  if (!run.succeeded) ++failed_;
  if (terminal_) {
    draw();
    return;
  }
  out_ << "[" << done_ << "/" << total_ << "] " << run.dir.string() << ": " << run.status << ", "
       << secondsText(run.seconds, 2) << '\n'
       << std::flush;
}

void SuiteProgress::tick() {
  if (terminal_ && std::chrono::steady_clock::now() - drawn_ >= kRedrawInterval) draw();
}

void SuiteProgress::finish() {
  if (terminal_) {
    draw();
    out_ << '\n' << std::flush;
  }
}

void SuiteProgress::draw() {
  out_ << kLineStart << progressBar(done_, total_) << " " << done_ << "/" << total_ << " done, " << failed_
       << " failed, " << secondsText(clock_.seconds(), 1) << kClearToEnd << std::flush;
  drawn_ = std::chrono::steady_clock::now();
}

}  // namespace gmtool
