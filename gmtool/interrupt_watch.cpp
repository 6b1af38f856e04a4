#include "gmtool/interrupt_watch.h"

#include <signal.h>

namespace gmtool {
namespace {

// A signal handler may only touch lock-free atomics.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> askedSignal{0};

struct sigaction previousInt, previousTerm;

extern "C" void askToStop(int signal) {
  if (askedSignal.exchange(signal) == 0) return;
  // Asked twice: the default action, now.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

InterruptWatch::InterruptWatch() {
  askedSignal = 0;
  struct sigaction action {};
  action.sa_handler = askToStop;
  sigemptyset(&action.sa_mask);
  // Reads and writes go on as if no signal had come; the flag is polled.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
}

InterruptWatch::~InterruptWatch() {
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
}

const std::atomic<int>& InterruptWatch::asked() { return askedSignal; }

std::string signalName(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

}  // namespace gmtool
