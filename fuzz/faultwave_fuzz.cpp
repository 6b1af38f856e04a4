// The whole faultwave run on arbitrary standard input, in-process in a private
// directory. Every end must leave three files of whole records; "RESU.DAT" and
// "RESA.DAT" always hold the same number of samples.
#include <cstddef>
#include <cstdint>
#include <string>

#include "faultwave/driver.h"
#include "harness.h"
#include "runtime/run_end.h"

namespace {

constexpr size_t kFullWidth = 60;  // (4(3X,E12.6))
constexpr size_t kAccWidth = 12;   // (E12.6)

// Samples in a file: its records, or none for the record of an empty write.
size_t samples(const std::string& text, size_t width, const std::string& emptyRecord) {
  return text == emptyRecord ? 0 : text.size() / (width + 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::enterPrivateDirectory();
  fuzzharness::useAsStandardInput(data, size);
  int status = -1;
  try {
    faultwave::runFaultwave();
  } catch (const runtime::RunEnd& end) {
    status = end.status;
  }
  fuzzharness::requireEnd(status, {0, 3}, {24, 59, 64, 161});
  const std::string resu = fuzzharness::readWholeFile("RESU.DAT");
  const std::string resa = fuzzharness::readWholeFile("RESA.DAT");
  const std::string resth = fuzzharness::readWholeFile("RESTH.DAT");
  fuzzharness::requireWholeRecords(resu, kFullWidth, "   \r\n", "RESU.DAT");
  fuzzharness::requireWholeRecords(resa, kAccWidth, "\r\n", "RESA.DAT");
  fuzzharness::requireWholeRecords(resth, kFullWidth, "   \r\n", "RESTH.DAT");
  if (samples(resu, kFullWidth, "   \r\n") != samples(resa, kAccWidth, "\r\n"))
    fuzzharness::finding("RESU.DAT and RESA.DAT hold different sample counts");
  // RESTH.DAT is written only after both pulse files are complete.
  if (!resth.empty() && (resu.empty() || resa.empty()))
    fuzzharness::finding("RESTH.DAT written before the pulse files");
  return 0;
}
