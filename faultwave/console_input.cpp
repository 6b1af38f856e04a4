#include "faultwave/console_input.h"

#include "runtime/run_end.h"

namespace faultwave {

void readPulseParameters(textio::FreeFormReader& console, PulseParameters& params) {
  runtime::RoutineScope scope("readPulseParameters");
  console.beginStatement();
  console.transfer(params.amp);
  console.transfer(params.fp);
  console.transfer(params.gamma);
  console.transfer(params.nu);
  console.endStatement();

  // Starts on a fresh line: whatever followed nu on its line is not read.
  console.beginStatement();
  console.transfer(params.tstart);
  console.transfer(params.ttotal);
  console.endStatement();
}

}  // namespace faultwave
