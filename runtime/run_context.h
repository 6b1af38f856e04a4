// What one run keeps while it runs: the routines active now, which a
// failure's traceback names, and what is done with each end as it happens.
//
// Each thread has a context of its own that prints the ends' diagnostics to
// standard error, as the programs do; a caller that runs a program's code
// in-process makes its own context active for the run (ActiveRun), so runs on
// different threads never share a routine stack or a diagnostic.
#pragma once

#include <array>

namespace runtime {

struct RunEnd;

// Done with every end before it is raised; null: nothing, the caller takes
// the RunEnd's values.
using EndReport = void (*)(const RunEnd& end);

// Deeper nesting than this is not named in the traceback, but still counted
// so that scopes pair up.
constexpr int kMostNamedRoutines = 64;

struct RunContext {
  EndReport report = nullptr;
  std::array<const char*, kMostNamedRoutines> routines{};  // outermost first
  int depth = 0;                                           // routines active, named or not
};

// The context of the calling thread's run: the innermost ActiveRun's, or the
// thread's own, which prints diagnostics to standard error.
RunContext& currentRun();

// Makes a context the calling thread's run while the scope lives.
class ActiveRun {
 public:
  explicit ActiveRun(RunContext& run);
  ~ActiveRun();
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

 private:
  RunContext* previous_;
};

// Names the routine that is active in the current run while the scope lives,
// for the traceback.
class RoutineScope {
 public:
  explicit RoutineScope(const char* name);
  ~RoutineScope();
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;

 private:
  RunContext& run_;
};

}  // namespace runtime
