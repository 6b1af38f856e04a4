// gmtool check on an arbitrary deck, in-process: the deck is explained once
// and rendered both ways whatever the bytes, and the JSON must parse back. Generation of the
// first motion is capped like groundsim's whole run; reaching the cap simply
// abandons the input.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>

#include "deckinspection/deck_explain.h"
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
  runtime::setWorkLimit(kWorkLimit);
  deckinspection::DeckExplanation explanation;
  try {
    explanation = deckinspection::explainDeck("DATA");
  } catch (const runtime::WorkLimitReached&) {
    textio::abandonAllFiles();
    runtime::setWorkLimit(0);
    return 0;
  }
  runtime::setWorkLimit(0);
  std::ostringstream text;
  gmtool::writeCheckText(explanation, "DATA", text);
  if (text.str().find("Prediction: ") == std::string::npos)
    fuzzharness::finding("gmtool check: no prediction");
  const std::string json =
      gmtool::checkJson(explanation, "DATA").dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!nlohmann::json::accept(json)) fuzzharness::finding("gmtool check: JSON does not parse");
  if (!fuzzharness::readWholeFile("ACCRES").empty()) fuzzharness::finding("gmtool check wrote ACCRES");
  return 0;
}
