#include "deckinspection/deck_load.h"

#include <algorithm>
#include <optional>
#include <string>

#include "deckinspection/captured_run.h"
#include "groundsim/constants.h"
#include "groundsim/driver.h"
#include "groundsim/matching.h"
#include "groundsim/synthesis.h"
#include "recordfiles/input_error.h"
#include "runtime/messages.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/read_observer.h"
#include "textio/record_reader.h"

namespace deckinspection {
namespace {

using groundsim::kDeckUnit;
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
  size_t lastRecord;       // the last record of the deck the reader took, from 1 (0: none)
};

// The last record the reader takes: where reading stops when the run ends
// there, since groundsim's diagnostics name the file but not the line.
class LastRecordRead : public textio::ReadObserver {
 public:
  void recordRead(size_t number, std::string_view) override { last = number; }
  size_t last = 0;
};

// Reads and prepares the deck into `loaded`, or says how groundsim's run would end.
std::optional<Ending> readDeck(const std::filesystem::path& data, LoadedDeck& loaded) {
  auto problem = std::make_shared<groundsim::MotionProblem>();
  auto state = std::make_unique<groundsim::MotionState>();
  CapturedDiagnostics diagnostics;
  LastRecordRead witness;
  loaded = LoadedDeck{};
  try {
    textio::RecordReader deck(textio::openFile(kDeckUnit, data.string(), textio::OpenMode::openOrCreate));
    deck.setObserver(&witness);
    for (;; ++loaded.abandonedProblems) {
      groundsim::prepareProblem(deck, *problem);
      state->naccg = groundsim::sampleCount(*problem);
      const bool writes = problem->nmotion > 0 && problem->ncycle > 0;
      // The synthesis fills the sample array before the record-length check
      // looks at it, so a record beyond the array's capacity ends the run there.
      if (writes && state->naccg > groundsim::kMaxSamples) {
        loaded.samplesPerMotion = state->naccg;
        textio::abandonAllFiles();
        return Ending{runtime::fatalStatus(runtime::Message::arrayBounds), kBeyondCapacity, witness.last};
      }
      if (!writes || groundsim::recordFits(*problem, *state)) {
        loaded.samplesPerMotion = state->naccg;
        loaded.motions = writes ? problem->nmotion : 0;
        break;
      }
    }
    textio::abandonAllFiles();
  } catch (const runtime::RunEnd& end) {
    return Ending{end.status, diagnostics.firstLine(), witness.last};
  }
  loaded.problem = std::move(problem);
  return std::nullopt;
}

}  // namespace

LoadedDeck loadDeck(const std::filesystem::path& data) {
  requireReadableFile(data);
  LoadedDeck loaded;
  const std::optional<Ending> ending = readDeck(data, loaded);
  if (!ending) return loaded;
  if (ending->diagnostic == kBeyondCapacity)
    throw recordfiles::InputError(
        data.string() + ": " +
        describeEnd(ending->status, ending->diagnostic, false, loaded.samplesPerMotion));
  // At an end of file the deck ran out: the record wanted is one past its last.
  const bool endsEarly = ending->status == runtime::fatalStatus(runtime::Message::endOfFile);
  const size_t line = endsEarly ? ending->lastRecord + 1 : std::max<size_t>(ending->lastRecord, 1);
  throw recordfiles::InputError(data.string() + ":" + std::to_string(line) + ": " +
                                describeEnd(ending->status, ending->diagnostic, endsEarly, 0));
}

}  // namespace deckinspection
