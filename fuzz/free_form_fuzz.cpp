// Free-form reading of arbitrary bytes on standard input. The first byte of
// the input gives the statements (1 + low 2 bits) and the next bytes their item
// counts (1 + byte modulo 8); the rest is standard input.
#include <cstddef>
#include <cstdint>

#include "harness.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/free_form_reader.h"

namespace {

constexpr int kMaxItems = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::enterPrivateDirectory();
  if (size == 0) return 0;
  const int statements = 1 + (data[0] & 3);
  if (size < 1 + static_cast<size_t>(statements)) return 0;
  const uint8_t* counts = data + 1;
  fuzzharness::useAsStandardInput(data + 1 + statements, size - 1 - static_cast<size_t>(statements));
  try {
    textio::FreeFormReader console(textio::standardInput());
    for (int s = 0; s < statements; ++s) {
      const int items = 1 + counts[s] % kMaxItems;
      double values[kMaxItems];
      for (double& v : values) v = 0.0;
      console.beginStatement();
      for (int i = 0; i < items; ++i) console.transfer(values[i]);
      console.endStatement();
    }
    runtime::stopRun();
  } catch (const runtime::RunEnd& end) {
    fuzzharness::requireEnd(end.status, {0}, {24, 59, 64});
  }
  return 0;
}
