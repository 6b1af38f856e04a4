// The faultwave run: three result files from six values on standard input.
#pragma once

namespace faultwave {

// Runs faultwave in the current directory; always ends with runtime::RunEnd.
[[noreturn]] void runFaultwave();

}  // namespace faultwave
