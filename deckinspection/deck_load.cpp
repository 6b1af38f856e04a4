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
#include "runtime/diagnostic_text.h"
#include "runtime/messages.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/read_observer.h"
#include "textio/record_reader.h"

namespace deckinspection {
namespace {

using groundsim::kDeckUnit;

// How reading or preparing the deck ends groundsim's run.
struct Ending {
  // The end raised; none for a record beyond the sample capacity, which ends
  // the run during generation, not while the deck is read.
  std::optional<runtime::RunEnd> end;
  size_t lastRecord = 0;  // the last record of the deck the reader took, from 1 (0: none)
};

bool endsAtEndOfFile(const runtime::RunEnd& end) {
  return end.kind == runtime::EndKind::fatal && end.message == runtime::Message::endOfFile;
}

// How a run ended, for the user.
std::string describeEnd(const runtime::RunEnd& end) {
  if (end.kind == runtime::EndKind::codedStop && end.stopCode == groundsim::kCoverageStop)
    return "the target spectrum does not cover the period grid (groundsim stops with 1)";
  const std::string quoted = "groundsim would end with \"" + runtime::headline(end) + "\"";
  return endsAtEndOfFile(end) ? "the deck ends before it is complete (" + quoted + ")" : quoted;
}

std::string beyondCapacity(int samples) {
  return "a motion of " + std::to_string(samples) +
         " samples (duration / dt + 1) is beyond groundsim's capacity of " +
         std::to_string(groundsim::kMaxSamples) + " (groundsim would end with message 161)";
}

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
  QuietRun run;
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
        return Ending{std::nullopt, witness.last};
      }
      if (!writes || groundsim::recordFits(*problem, *state)) {
        loaded.samplesPerMotion = state->naccg;
        loaded.motions = writes ? problem->nmotion : 0;
        break;
      }
    }
    textio::abandonAllFiles();
  } catch (const runtime::RunEnd& end) {
    return Ending{end, witness.last};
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
  if (!ending->end)
    throw recordfiles::InputError(data.string() + ": " + beyondCapacity(loaded.samplesPerMotion));
  // At an end of file the deck ran out: the record wanted is one past its last.
  const size_t line =
      endsAtEndOfFile(*ending->end) ? ending->lastRecord + 1 : std::max<size_t>(ending->lastRecord, 1);
  throw recordfiles::InputError(data.string() + ":" + std::to_string(line) + ": " +
                                describeEnd(*ending->end));
}

}  // namespace deckinspection
