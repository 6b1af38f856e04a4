// groundsim: spectrum-matched artificial accelerograms from the deck "DATA".
#include "groundsim/driver.h"
#include "runtime/run_end.h"

int main() {
  try {
    groundsim::runGroundsim();
  } catch (const runtime::RunEnd& end) {
    return end.status;
  }
}
