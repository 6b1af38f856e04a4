// Observes a run's end in-process: runs a callable and returns the status of
// the textio::RunEnd it ended with, with standard error captured.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

struct InProcessEnd {
  int status = 0;      // RunEnd status (the full value, e.g. 0xC0000018)
  bool ended = false;  // false when the callable returned without a RunEnd
  std::string stderrText;
  std::string firstStderrLine() const;
};

InProcessEnd runInProcess(const std::function<void()>& body);

}  // namespace testsupport
