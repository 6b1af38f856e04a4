#include "runfiles/deck_load.h"

#include <optional>
#include <string>

#include "groundsim/driver.h"
#include "groundsim/matching.h"
#include "groundsim/synthesis.h"
#include "runfiles/captured_run.h"
#include "runfiles/deck_stop_line.h"
#include "runfiles/input_error.h"
#include "runtime/messages.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/record_reader.h"

namespace runfiles {
namespace {

constexpr int kDeckUnit = 5;  // the unit groundsim reads its deck on
// Stands for groundsim's diagnostic of a record beyond the sample capacity,
// which is raised during generation, not while the deck is read.
constexpr const char* kBeyondCapacity = "beyond capacity";

// How a run ended, for the user.
std::string describeEnd(int status, const std::string& diagnostic, bool endsEarly, int samples) {
  if (diagnostic == kBeyondCapacity)
    return "a motion of " + std::to_string(samples) +
           " samples (duration / dt + 1) is beyond groundsim's capacity of " +
           std::to_string(groundsim::kMaxSamples) + " (groundsim would end with message 161)";
  if (status == 1 && diagnostic == "1")
    return "the target spectrum does not cover the period grid (groundsim stops with 1)";
  const std::string quoted = "groundsim would end with \"" + diagnostic + "\"";
  return endsEarly ? "the deck ends before it is complete (" + quoted + ")" : quoted;
}

struct Ending {
  int status;
  std::string diagnostic;  // its first line
};

// Reads and prepares the deck into `loaded`, or says how groundsim's run would end.
std::optional<Ending> readDeck(const std::filesystem::path& data, LoadedDeck& loaded) {
  auto problem = std::make_shared<groundsim::MotionProblem>();
  auto state = std::make_unique<groundsim::MotionState>();
  CapturedDiagnostics diagnostics;
  loaded = LoadedDeck{};
  try {
    textio::RecordReader deck(textio::openFile(kDeckUnit, data.string(), textio::OpenMode::openOrCreate));
    for (;; ++loaded.abandonedProblems) {
      groundsim::prepareProblem(deck, *problem);
      state->naccg = groundsim::sampleCount(*problem);
      const bool writes = problem->nmotion > 0 && problem->ncycle > 0;
      // The synthesis fills the sample array before the record-length check
      // looks at it, so a record beyond the array's capacity ends the run there.
      if (writes && state->naccg > groundsim::kMaxSamples) {
        loaded.samplesPerMotion = state->naccg;
        return Ending{runtime::fatalStatus(runtime::Message::arrayBounds), kBeyondCapacity};
      }
      if (!writes || groundsim::recordFits(*problem, *state)) {
        loaded.samplesPerMotion = state->naccg;
        loaded.motions = writes ? problem->nmotion : 0;
        break;
      }
    }
    textio::abandonAllFiles();
  } catch (const runtime::RunEnd& end) {
    return Ending{end.status, diagnostics.firstLine()};
  }
  loaded.problem = std::move(problem);
  return std::nullopt;
}

// The ending with the deck's path taken out, the same for a copy of the deck elsewhere.
std::optional<std::string> endingSignature(const std::filesystem::path& data) {
  LoadedDeck ignored;
  const std::optional<Ending> ending = readDeck(data, ignored);
  if (!ending) return std::nullopt;
  std::string text = ending->diagnostic;
  const std::string path = textio::fullPath(data.string());
  for (size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), "<deck>");
  return std::to_string(ending->status) + " " + text;
}

}  // namespace

LoadedDeck loadDeck(const std::filesystem::path& data) {
  requireReadableFile(data);
  LoadedDeck loaded;
  const std::optional<Ending> ending = readDeck(data, loaded);
  if (!ending) return loaded;
  if (ending->diagnostic == kBeyondCapacity)
    throw InputError(data.string() + ": " +
                     describeEnd(ending->status, ending->diagnostic, false, loaded.samplesPerMotion));
  const DeckStop stop = deckStopLine(data, *endingSignature(data), endingSignature);
  throw InputError(data.string() + ":" + std::to_string(stop.line) + ": " +
                   describeEnd(ending->status, ending->diagnostic, stop.endsEarly, 0));
}

}  // namespace runfiles
