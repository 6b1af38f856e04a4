// faultwave: time histories of a near-fault velocity pulse.
#include "faultwave/driver.h"
#include "textio/run_end.h"

int main() {
  try {
    faultwave::runFaultwave();
  } catch (const textio::RunEnd& end) {
    return end.status;
  }
}
