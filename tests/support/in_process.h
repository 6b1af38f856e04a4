// Observes a run's end in-process: runs a callable and returns the status of
// the runtime::RunEnd it ended with, with standard error captured.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Exit status of a fatal end with message number n: the number in the
// severe-error code space 0xC0000000, written out here rather than taken from
// the code under test.
constexpr int severeStatus(int n) { return static_cast<int>(0xC0000000u + static_cast<unsigned>(n)); }

struct InProcessEnd {
  int status = 0;      // RunEnd status (the full value, e.g. 0xC0000018)
  bool ended = false;  // false when the callable returned without a RunEnd
  std::string stderrText;
  std::string firstStderrLine() const;
};

InProcessEnd runInProcess(const std::function<void()>& body);

}  // namespace testsupport
