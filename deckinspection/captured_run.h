// What running groundsim's code in-process needs around it: a deck that
// exists and can be read (groundsim would create a missing one), and a run
// context of its own that prints nothing, so that the caller takes the end
// as the runtime::RunEnd it raises.
#pragma once

#include <filesystem>

#include "runtime/run_context.h"

namespace deckinspection {

// Throws recordfiles::InputError for a file that does not exist, is a directory or
// cannot be read, with the system's reason.
void requireReadableFile(const std::filesystem::path& file);

// The calling thread's run while it lives: its own routine stack, no
// diagnostic printed.
class QuietRun {
 public:
  QuietRun() : active_(run_) {}

 private:
  runtime::RunContext run_;
  runtime::ActiveRun active_;
};

}  // namespace deckinspection
