#include "runfiles/deck_load.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "groundsim/driver.h"
#include "groundsim/matching.h"
#include "groundsim/synthesis.h"
#include "runfiles/deck_stop_line.h"
#include "runfiles/input_error.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/record_reader.h"

namespace runfiles {
namespace {

constexpr int kDeckUnit = 5;  // the unit groundsim reads its deck on

// Takes groundsim's diagnostics while a deck is read in-process.
class CapturedDiagnostics {
 public:
  CapturedDiagnostics() {
    runtime::setDiagnosticSink([this](std::string_view text) { text_ += text; });
  }
  ~CapturedDiagnostics() { runtime::setDiagnosticSink({}); }
  CapturedDiagnostics(const CapturedDiagnostics&) = delete;
  CapturedDiagnostics& operator=(const CapturedDiagnostics&) = delete;

  // The first line that says something, without its CR LF.
  std::string firstLine() const {
    size_t start = text_.find_first_not_of("\r\n");
    if (start == std::string::npos) return {};
    return text_.substr(start, text_.find_first_of("\r\n", start) - start);
  }

 private:
  std::string text_;
};

// groundsim opens its deck for reading and writing and creates it when
// missing; the companion tool only reads, so it refuses what groundsim would
// create or could not read.
void requireReadableFile(const std::filesystem::path& data) {
  std::error_code error;
  if (!std::filesystem::exists(data, error)) throw InputError(data.string() + ": no such file");
  if (std::filesystem::is_directory(data, error)) throw InputError(data.string() + ": is a directory");
  std::ifstream probe(data, std::ios::binary);
  if (!probe) throw InputError(data.string() + ": " + std::strerror(errno));
}

// How a run ended, for the user.
std::string describeEnd(int status, const std::string& diagnostic, bool endsEarly) {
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
  const DeckStop stop = deckStopLine(data, *endingSignature(data), endingSignature);
  throw InputError(data.string() + ":" + std::to_string(stop.line) + ": " +
                   describeEnd(ending->status, ending->diagnostic, stop.endsEarly));
}

}  // namespace runfiles
