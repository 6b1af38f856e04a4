#include "deckinspection/deck_explain.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "deckinspection/captured_run.h"
#include "deckinspection/deck_traps.h"
#include "deckinspection/deck_witness.h"
#include "deckinspection/explain_format.h"
#include "deckinspection/record_length.h"
#include "deckinspection/run_end_explain.h"
#include "deckinspection/time_step.h"
#include "groundsim/constants.h"
#include "groundsim/driver.h"
#include "groundsim/matching.h"
#include "groundsim/synthesis.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/record_reader.h"
#include "textio/record_writer.h"

namespace deckinspection {
namespace {

using groundsim::kAccresUnit;
using groundsim::kDeckUnit;
// Cycles of the first motion run to predict generation: the first cycle
// (synthesis, envelope, baseline, record-length check, spectrum, correction)
// and one re-sampled cycle from the corrected density.
constexpr int kCheckedCycles = 2;
constexpr const char* kNowhere = "/dev/null";
// Each abandoned problem costs a synthesis of its first cycle, as in
// groundsim; a deck of thousands would take minutes, so the check stops
// after this many, and warns about the first few.
constexpr int kMostAbandonedProblems = 100;
constexpr int kWarnedAbandonedProblems = 3;

using explain::num;
using explain::str;

constexpr size_t kOverridePeriod = groundsim::fieldIndex(DeckRecord::override, "period");
constexpr size_t kOverrideFields = groundsim::recordFormat(DeckRecord::override).fields.size();

// The first motion of the problem, written nowhere; false when the
// record-length check abandons the problem.
bool firstMotionFits(groundsim::MotionProblem& p, groundsim::MotionState& s,
                     groundsim::ResponseSpectrum& rcal, textio::RecordWriter& nowhere) {
  s.naccg = groundsim::sampleCount(p);
  if (p.nmotion <= 0 || p.ncycle <= 0) return true;
  const int32_t cycles = p.ncycle;
  p.ncycle = std::min(cycles, kCheckedCycles);
  const bool fits = groundsim::matchMotion(p, s, rcal, nowhere);
  p.ncycle = cycles;
  return fits;
}

// The lines of the file as the reader splits them (line feed, CR before it dropped).
std::vector<std::string> fileLines(const std::filesystem::path& data) {
  std::ifstream in(data, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r' && end < bytes.size()) line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

void warnUnreadLines(const std::filesystem::path& data, size_t lastRead, std::vector<DeckWarning>& warnings) {
  const std::vector<std::string> lines = fileLines(data);
  size_t first = 0, last = 0, count = 0;
  for (size_t n = lastRead + 1; n <= lines.size(); ++n) {
    if (lines[n - 1].find_first_not_of(" \t\r") == std::string::npos) continue;
    if (first == 0) first = n;
    last = n;
    ++count;
  }
  if (count == 0) return;
  warnings.push_back(
      {"unread-lines", first, 0, 0, "",
       "lines " + str(static_cast<long long>(first)) + "-" + str(static_cast<long long>(last)) + " (" +
           str(static_cast<long long>(count)) +
           " not blank) follow the problem and are never read: a count in record 4 may be too small"});
}

void warnAboutTheProblem(const groundsim::MotionProblem& p, const PredictedEnd& end, bool anyTarget,
                         std::vector<DeckWarning>& out) {
  if (end.kind != "complete") return;
  if (p.nmotion <= 0 || p.ncycle <= 0)
    out.push_back({"no-output", 0, 0, 0, p.nmotion <= 0 ? "nmotion" : "ncycle",
                   "nmotion = " + str(p.nmotion) + " and ncycle = " + str(p.ncycle) +
                       " in record 4: both must be at least 1 for ACCRES to receive anything"});
  if (anyTarget) return;
  // Without target points the target stays zero: a density derived from it
  // is the floor value everywhere, and each correction multiplies by zero.
  if (p.ncycle > 1)
    out.push_back(
        {"no-target", 0, 0, 0, "nresp",
         "nresp = 0 in record 4 and no target was read: the matching corrects the density toward zero, so "
         "with ncycle = " +
             str(p.ncycle) + " every sample written is 0"});
  else if (p.nsdf == 0)
    out.push_back(
        {"no-target", 0, 0, 0, "nresp",
         "nresp = 0 in record 4 and no target was read: the density derived from a zero target is the floor "
         "value 0.01 cm2/s3 at every period"});
}

// The override tolerance as the reader's single-precision constant is written.
std::string toleranceText() {
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer,
                                               groundsim::kOverrideToleranceSingle, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

// A group-9 override whose period is within no listed period's tolerance
// changes nothing, silently.
void warnUnmatchedOverrides(const std::vector<ReadStatement>& statements, std::vector<DeckWarning>& out) {
  std::vector<double> periods;
  for (const ReadStatement& s : statements) {
    if (s.record == DeckRecord::listedPeriods) {
      periods.clear();
      for (const ReadField& f : s.fields) periods.push_back(f.real);
    }
    if (s.record != DeckRecord::override || s.fields.size() != kOverrideFields ||
        !(s.fields[kOverridePeriod].real <= groundsim::kEndOfOverrides))
      continue;
    const double period = s.fields[kOverridePeriod].real;
    if (std::any_of(periods.begin(), periods.end(),
                    [&](double t) { return std::fabs(period - t) < groundsim::kOverrideTolerance; }))
      continue;
    const ReadField& f = s.fields[kOverridePeriod];
    out.push_back({"unmatched-override", f.line, f.firstColumn, f.lastColumn(), f.info.name,
                   "group 9, line " + str(static_cast<long long>(f.line)) + ": the override period " +
                       num(period) + " s is within " + toleranceText() +
                       " s of no listed period, so it changes nothing"});
  }
}

// Periods and frequencies of a list must ascend: groundsim's look-ups search
// forward only, so a point out of order silently bends the curve (or, now
// and then, ends the run with an array bound).
void warnUnorderedLists(const std::vector<ReadStatement>& statements, std::vector<DeckWarning>& out) {
  for (const ReadStatement& s : statements) {
    const bool pairs = s.record == DeckRecord::targetPoints || s.record == DeckRecord::densityPoints;
    if (!pairs && s.record != DeckRecord::listedPeriods) continue;
    const size_t step = pairs ? 2 : 1;
    for (size_t i = step; i < s.fields.size(); i += step) {
      const ReadField& f = s.fields[i];
      const ReadField& before = s.fields[i - step];
      if (f.real > before.real) continue;
      out.push_back({"not-ascending", f.line, f.firstColumn, f.lastColumn(), f.info.name,
                     recordLabel(s.record) + ", line " + str(static_cast<long long>(f.line)) + ": `" +
                         f.info.name + "` = " + num(f.real) + " does not follow `" + before.info.name +
                         "` = " + num(before.real) + " upwards; the list must ascend"});
      break;
    }
  }
}

}  // namespace

DeckExplanation explainDeck(const std::filesystem::path& data) {
  requireReadableFile(data);
  DeckExplanation out;
  DeckWitness witness;
  auto problem = std::make_unique<groundsim::MotionProblem>();
  auto state = std::make_unique<groundsim::MotionState>();
  auto rcal = std::make_unique<groundsim::ResponseSpectrum>();
  problem->fstep = groundsim::kFrequencyStep;
  std::vector<DeckWarning> problemWarnings;
  bool completed = false;
  {
    QuietRun run;
    try {
      textio::RecordReader deck(textio::openFile(kDeckUnit, data.string(), textio::OpenMode::openOrCreate));
      deck.setObserver(&witness);
      textio::RecordWriter nowhere(textio::openFile(kAccresUnit, kNowhere, textio::OpenMode::replace));
      bool fits = false;
      while (!fits && out.abandonedProblems < kMostAbandonedProblems) {
        groundsim::prepareProblem(deck, *problem);
        witness.finishStatement();
        fits = firstMotionFits(*problem, *state, *rcal, nowhere);
        if (fits) break;
        ++out.abandonedProblems;
        const size_t next = witness.lines().empty() ? 1 : witness.lines().back().number + 1;
        if (out.abandonedProblems <= kWarnedAbandonedProblems)
          problemWarnings.push_back(abandonedWarning(*problem, witness.problem(), state->naccg, next));
      }
      textio::abandonAllFiles();
      completed = fits;
      out.end = fits ? completeEnd(*problem, state->naccg) : notPredicted(out.abandonedProblems);
    } catch (const runtime::RunEnd& end) {
      witness.finishStatement();
      out.end = explainRunEnd(end, witness, *problem, *state);
    }
  }
  out.statements = witness.takeStatements();
  out.notes = witness.takeNotes();
  if (completed && problem->ncycle > 0 && (problem->nmotion > 1 || problem->ncycle > kCheckedCycles))
    out.notes.push_back("generation was checked on the first " +
                        str(std::min(problem->ncycle, kCheckedCycles)) +
                        " cycle(s) of the first motion; later cycles and motions are not run");
  out.warnings = findFieldTraps(out.statements, witness.lines());
  out.warnings.insert(out.warnings.end(), problemWarnings.begin(), problemWarnings.end());
  const bool anyTarget = std::any_of(
      out.statements.begin(), out.statements.end(),
      [](const ReadStatement& s) { return s.record == DeckRecord::targetPoints && !s.fields.empty(); });
  warnUnmatchedOverrides(out.statements, out.warnings);
  warnUnorderedLists(out.statements, out.warnings);
  warnAboutTheProblem(*problem, out.end, anyTarget, out.warnings);
  if (completed) {
    const std::vector<DeckWarning> step = timeStepWarnings(*problem, state->naccg, anyTarget, out.statements);
    out.warnings.insert(out.warnings.end(), step.begin(), step.end());
    warnUnreadLines(data, witness.lines().empty() ? 0 : witness.lines().back().number, out.warnings);
  }
  return out;
}

}  // namespace deckinspection
