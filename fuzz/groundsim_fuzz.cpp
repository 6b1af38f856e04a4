// The whole groundsim run on an arbitrary deck: the input is "DATA", the run
// happens in-process in a private directory, and "ACCRES" must hold whole
// records whatever the end. A valid deck may ask for hours of computation, so
// the run's work is capped; a run that reaches the cap is simply abandoned.
#include <cstddef>
#include <cstdint>
#include <string>

#include "groundsim/driver.h"
#include "harness.h"
#include "runtime/run_end.h"
#include "runtime/work_limit.h"
#include "textio/connection.h"

namespace {

// Inner-loop steps allowed per input: about a second in the sanitized fuzz
// build, so that four targets sharing two cores stay far from the timeout.
constexpr uint64_t kWorkLimit = 10'000'000;
constexpr size_t kAccresWidth = 15;  // (F15.4)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::enterPrivateDirectory();
  fuzzharness::writeWholeFile("DATA", data, size);
  runtime::setWorkLimit(kWorkLimit);
  try {
    groundsim::runGroundsim();
  } catch (const runtime::RunEnd& end) {
    fuzzharness::requireEnd(end.status, {0, 1, 3}, {24, 64, 161, 696});
  } catch (const runtime::WorkLimitReached&) {
    textio::abandonAllFiles();
  }
  runtime::setWorkLimit(0);
  fuzzharness::requireWholeRecords(fuzzharness::readWholeFile("ACCRES"), kAccresWidth, "", "ACCRES");
  return 0;
}
