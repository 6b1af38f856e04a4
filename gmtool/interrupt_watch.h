// SIGINT (Ctrl-C) and SIGTERM taken as a request to stop, for work done in
// this process: while a watch exists, the first of them only sets a flag that
// the work polls between two pieces, so it stops where nothing is
// half-written; a second one ends the process at once, as the signal would
// have without the watch.
#pragma once

#include <atomic>
#include <string>

namespace gmtool {

class InterruptWatch {
 public:
  InterruptWatch();   // installs the handlers and clears the flag
  ~InterruptWatch();  // puts the previous handlers back
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The signal that asked to stop, 0 until one did.
  static const std::atomic<int>& asked();
};

// "SIGINT", "SIGTERM", or "signal N".
std::string signalName(int signal);

}  // namespace gmtool
