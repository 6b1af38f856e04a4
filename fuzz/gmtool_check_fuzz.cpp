// gmtool check on an arbitrary deck, in-process: both renderings must come
// out whatever the bytes, and the JSON must parse back. Generation of the
// first motion is capped like groundsim's whole run; reaching the cap simply
// abandons the input.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>

#include "gmtool/check.h"
#include "harness.h"
#include "runtime/work_limit.h"
#include "textio/connection.h"

namespace {

// Inner-loop steps allowed per input, as for the groundsim target.
constexpr uint64_t kWorkLimit = 10'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::enterPrivateDirectory();
  fuzzharness::writeWholeFile("DATA", data, size);
  for (const bool json : {false, true}) {
    runtime::setWorkLimit(kWorkLimit);
    std::ostringstream out;
    int status = -1;
    try {
      status = gmtool::runCheck({"DATA", json}, out);
    } catch (const runtime::WorkLimitReached&) {
      textio::abandonAllFiles();
      runtime::setWorkLimit(0);
      return 0;
    }
    runtime::setWorkLimit(0);
    if (status != 0 && status != 1) fuzzharness::finding("gmtool check: unexpected status");
    if (out.str().empty()) fuzzharness::finding("gmtool check: nothing printed");
    if (json && !nlohmann::json::accept(out.str())) fuzzharness::finding("gmtool check: JSON does not parse");
  }
  if (!fuzzharness::readWholeFile("ACCRES").empty()) fuzzharness::finding("gmtool check wrote ACCRES");
  return 0;
}
