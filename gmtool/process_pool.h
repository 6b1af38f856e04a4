// Child processes run side by side, each in its own directory and process
// group, started without a shell, with standard input from /dev/null.
// SIGINT, SIGTERM and SIGCHLD are taken synchronously while a pool exists, so
// an interrupt is seen between two waits and forwarded to every child.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace gmtool {

struct ChildCommand {
  std::vector<std::string> argv;  // argv[0] is the program's path, run as it stands
  std::filesystem::path dir;      // its current directory
  std::filesystem::path output;   // standard output goes here (created or truncated)
  std::filesystem::path errors;   // standard error goes here; empty: with standard output
};

struct ChildEnd {
  size_t tag = 0;          // what start() was given
  int status = -1;         // exit status, or -1 when it ended by a signal
  int signal = 0;          // the signal that ended it
  std::string startError;  // set when the program could not be started
  double seconds = 0.0;    // from start to end
};

class ProcessPool {
 public:
  explicit ProcessPool(size_t capacity);
  ~ProcessPool();  // stops and reaps any children left
  ProcessPool(const ProcessPool&) = delete;
  ProcessPool& operator=(const ProcessPool&) = delete;

  bool full() const { return running_.size() >= capacity_; }
  bool empty() const { return running_.empty(); }
  std::vector<size_t> runningTags() const;

  // A child that cannot be started ends at once, with startError set.
  void start(size_t tag, const ChildCommand& command);
  // Waits at most `tick` for a child to end or for an interrupt; returns the
  // children that ended.
  std::vector<ChildEnd> wait(std::chrono::milliseconds tick);
  // The signal (SIGINT or SIGTERM) that asked the pool to stop, or 0.
  int interruption() const { return interruption_; }
  // Sends `signal` to every child's process group, then SIGKILL to those
  // still running after `grace`; returns them all once reaped.
  std::vector<ChildEnd> stopAll(int signal, std::chrono::milliseconds grace);

 private:
  struct Running {
    pid_t pid;
    size_t tag;
    std::chrono::steady_clock::time_point started;
  };
  std::vector<ChildEnd> reap();

  size_t capacity_;
  std::vector<Running> running_;
  std::vector<ChildEnd> failedStarts_;
  sigset_t taken_{};
  sigset_t previousMask_{};
  int interruption_ = 0;
};

}  // namespace gmtool
