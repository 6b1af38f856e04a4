#include "runtime/run_context.h"

#include "runtime/diagnostic_text.h"

namespace runtime {
namespace {

thread_local RunContext threadRun{.report = printDiagnostic};
thread_local RunContext* activeRun = nullptr;

}  // namespace

RunContext& currentRun() { return activeRun != nullptr ? *activeRun : threadRun; }

ActiveRun::ActiveRun(RunContext& run) : previous_(activeRun) { activeRun = &run; }
ActiveRun::~ActiveRun() { activeRun = previous_; }

RoutineScope::RoutineScope(const char* name) : run_(currentRun()) {
  if (run_.depth < kMostNamedRoutines) run_.routines[static_cast<size_t>(run_.depth)] = name;
  ++run_.depth;
}
RoutineScope::~RoutineScope() { --run_.depth; }

}  // namespace runtime
