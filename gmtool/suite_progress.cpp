#include "gmtool/suite_progress.h"

#include <charconv>
#include <ostream>
#include <string>

namespace gmtool {
namespace {

constexpr size_t kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::string seconds(double value, int decimals) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, end.ptr) + " s";
}

}  // namespace

SuiteProgress::SuiteProgress(std::ostream& out, size_t total, bool terminal)
    : out_(out), total_(total), terminal_(terminal) {
  if (terminal_) draw();
}

double SuiteProgress::elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SuiteProgress::ended(const DeckRun& run) {
  ++done_;
  if (!run.succeeded) ++failed_;
  if (terminal_) {
    draw();
    return;
  }
  out_ << "[" << done_ << "/" << total_ << "] " << run.dir.string() << ": " << run.status << ", "
       << seconds(run.seconds, 2) << '\n'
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
  const size_t filled = total_ == 0 ? kBarWidth : done_ * kBarWidth / total_;
  out_ << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, '.') << "] " << done_ << "/"
       << total_ << " done, " << failed_ << " failed, " << seconds(elapsed(), 1) << "\x1b[K" << std::flush;
  drawn_ = std::chrono::steady_clock::now();
}

}  // namespace gmtool
