// groundsim: spectrum-matched artificial accelerograms from the deck "DATA".
#include "groundsim/driver.h"
#include "textio/run_end.h"

int main() {
  try {
    groundsim::runGroundsim();
  } catch (const textio::RunEnd& end) {
    return end.status;
  }
}
