// The groundsim run: start-up, the problem sequence and the motion loop.
#pragma once

namespace groundsim {

// Runs groundsim in the current directory; always ends with textio::RunEnd.
[[noreturn]] void runGroundsim();

}  // namespace groundsim
