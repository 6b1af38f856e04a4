// faultwave: time histories of a near-fault velocity pulse.
#include "faultwave/driver.h"
#include "runtime/run_end.h"

int main() {
  try {
    faultwave::runFaultwave();
  } catch (const runtime::RunEnd& end) {
    return end.status;
  }
}
