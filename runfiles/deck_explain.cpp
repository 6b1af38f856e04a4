/*
 * Runs groundsim's own reading and matching code in-process on an input deck, and turns what
 * happens into labelled statements, warnings and a forecast of how a real run would end. An
 * observer on the record reader names the records and fields as they arrive and keeps the counts
 * that decide which record comes next. explainDeck loops over the problems of the deck, preparing
 * one and generating up to two cycles of its first motion, until one passes the record-length
 * check. A stop inside groundsim arrives as a RunEnd exception, whose status, captured diagnostics
 * and last statement select the explanation. One MotionProblem and one MotionState serve the whole
 * loop, so an explanation sees them as they stood at the stop.
 */
#include "runfiles/deck_explain.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#include "groundsim/driver.h"
#include "groundsim/matching.h"
#include "groundsim/synthesis.h"
#include "runfiles/captured_run.h"
#include "runfiles/deck_traps.h"
#include "runfiles/peak_factor.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/field_parse.h"
#include "textio/read_observer.h"
#include "textio/record_reader.h"
#include "textio/record_writer.h"

namespace runfiles {
namespace {

constexpr int kDeckUnit = 5;    // the units groundsim connects its files on
constexpr int kAccresUnit = 7;  //
// groundsim's relative step of the frequency ladder, set once at start-up:
// 0.1 in single precision, widened.
constexpr double kFrequencyStep = static_cast<double>(0.1F);
// Cycles of the first motion run to predict generation: the first cycle
// (synthesis, envelope, baseline, record-length check, spectrum, correction)
// and one re-sampled cycle from the corrected density.
constexpr int kCheckedCycles = 2;
// The record and its free-vibration tail must stay below this many samples.
constexpr int kRecordLimit = 8000;
constexpr double kTwoPiOfTheGrid = 6.283199787139893;  // 6.2832 in single precision, widened
constexpr const char* kNowhere = "/dev/null";
// Each abandoned problem costs a synthesis of its first cycle, as in
// groundsim; a deck of thousands would take minutes, so the check stops
// after this many, and warns about the first few.
constexpr int kMostAbandonedProblems = 100;
constexpr int kWarnedAbandonedProblems = 3;
constexpr double kEndOfOverrides = 50.0;  // a group-9 period above it ends the group
constexpr double kPeriodMatch =
    0.00019999999494757503;          // an override's tolerance: 0.0002 in single precision
constexpr int kCoverageStop = 1;     // groundsim's stop code when points do not cover the grid
constexpr int kMathErrorStatus = 3;  // groundsim's exit status after a math error

std::string str(long long v) { return std::to_string(v); }
std::string num(double v) { return formatValue(v); }
// A derived value to ten significant digits: 71.98, not 71.98000000000001.
std::string approx(double v) { return formatValue(roundedValue(v, 10)); }
// A lower limit rounded up at four decimals, so that the limit said holds.
std::string atLeast(double v) { return formatValue(std::ceil(v * 1e4) / 1e4); }

// Array element i (from 1), or NaN outside 1..capacity: explaining an end
// must never end a run itself.
template <class A>
double at(const A& a, int i) {
  if (i < 1 || i > a.capacity) return std::numeric_limits<double>::quiet_NaN();
  // The numbering from 1 follows the input manual's style of naming, as in damp(1), while the
  // storage v starts at 0.
  return a.v[i - 1];
}

// Copies what the reader observed into the report's own form. The item is the field's position in
// its statement, counted from 0, and together with the record it selects the name and description
// from fieldInfo.
ReadField toReadField(const textio::FieldRead& f, DeckRecord record, int item) {
  ReadField r;
  r.info = fieldInfo(record, item);
  r.line = f.record;
  r.firstColumn = f.firstColumn;
  r.columns = f.columns;
  r.endedByComma = f.endedByComma;
  const textio::EditDescriptor& e = f.descriptor;
  r.letter = e.kind == textio::EditKind::A   ? 'A'
             : e.kind == textio::EditKind::I ? 'I'
             : e.kind == textio::EditKind::G ? 'G'
                                             : 'F';
  r.decimals = e.d;
  r.layout = std::string(1, r.letter) + std::to_string(e.w) +
             (r.letter == 'F' || r.letter == 'G' ? "." + std::to_string(e.d) : "");
  r.text = std::string(f.text);
  r.kind = f.kind == textio::ItemKind::integer ? FieldKind::integer
           : f.kind == textio::ItemKind::text  ? FieldKind::text
                                               : FieldKind::real;
  r.converted = f.converted;
  r.integer = f.integer;
  r.real = f.real;
  return r;
}

// Names each statement groundsim's reader makes by the record it reads,
// following the counts as they are read.
class DeckWitness : public textio::ReadObserver {
 public:
  // The previous statement must be finished first, because recordAfter and whyPresent work from
  // the counts it may have set. The record is thus inferred from the order of reading; the layout
  // passed in is not consulted.
  void statementBegun(const textio::RecordLayout&) override {
    finishStatement();
    const DeckRecord next =
        statements_.empty() ? DeckRecord::title : recordAfter(statements_.back().record, counts_);
    // A title that follows other statements means that the problem before it was abandoned, so the
    // problem number goes up here.
    if (next == DeckRecord::title && !statements_.empty()) ++problem_;
    ReadStatement s;
    s.problem = problem_;
    s.record = next;
    s.why = whyPresent(next);
    statements_.push_back(std::move(s));
    open_ = true;
  }

  // Lines are kept twice: the text in the deck-wide list, and the number in the statement under
  // way. An empty number list later tells explainEndOfFile that the statement's first record did
  // not arrive.
  void recordRead(size_t number, std::string_view text) override {
    lines_.push_back({number, std::string(text)});
    if (!statements_.empty()) statements_.back().lines.push_back(number);
  }

  void fieldRead(const textio::FieldRead& f) override {
    if (statements_.empty()) return;
    ReadStatement& s = statements_.back();
    if (s.record == DeckRecord::title && !s.fields.empty()) {  // the title's 20 cells are one field
      s.fields.back().text += f.text;
      s.fields.back().columns += f.columns;
      return;
    }
    // The size before the push is the index of the new field, which is why fields must be reported
    // in reading order.
    s.fields.push_back(toReadField(f, s.record, static_cast<int>(s.fields.size())));
  }

  // Takes the counts of the last statement into account.
  void finishStatement() {
    // Makes a second call harmless. explainDeck finishes the last statement of a problem itself,
    // and the title of the next problem calls this again; without the flag a range record in that
    // place would be counted twice.
    if (!open_) return;
    open_ = false;
    const ReadStatement& s = statements_.back();
    // A statement cut short by the end of the deck or a bad field has fewer fields than its record
    // asks for; the counts it lacks are taken as 0.
    const auto integerAt = [&](size_t i) { return i < s.fields.size() ? s.fields[i].integer : 0; };
    switch (s.record) {
      case DeckRecord::control:
        // Record 4 starts the counts afresh, so that imod, nmod, the ranges read and the end of
        // the overrides do not carry over from an abandoned problem.
        counts_ = DeckCounts{};
        counts_.ndamp = integerAt(3);
        counts_.nper = integerAt(6);
        counts_.nresp = integerAt(7);
        counts_.nsdf = integerAt(8);
        notePresence(s);
        break;
      case DeckRecord::modification:
        counts_.imod = integerAt(0);
        counts_.nmod = integerAt(1);
        if (counts_.imod == 0) notes_.push_back(problemPrefix() + "imod = 0 in record 8: no group 10");
        break;
      case DeckRecord::override:
        // The comparison is strict: a period of exactly 50.0 is still an override, and 99.0 ends
        // the group. While this stays false, the next statement is expected to be another
        // override.
        counts_.overridesEnded = s.fields.size() == 2 && s.fields[0].real > kEndOfOverrides;
        if (counts_.overridesEnded) statements_.back().why = "the end marker of group 9 (a period above 50)";
        break;
      case DeckRecord::rangeFactor:
        // Counts finished range records. whyPresent runs when a record begins, so it adds 1: with
        // nmod = 3 and one range finished, the next is called range 2 of 3.
        ++counts_.rangesRead;
        break;
      default:
        break;
    }
  }

  std::vector<ReadStatement>& statements() { return statements_; }
  const std::vector<DeckLine>& lines() const { return lines_; }
  std::vector<std::string>& notes() { return notes_; }
  const DeckCounts& counts() const { return counts_; }
  int problem() const { return problem_; }

 private:
  std::string problemPrefix() const { return problem_ > 1 ? "problem " + str(problem_) + ": " : ""; }

  // Called before the statement has any fields, so the reason rests on counts from earlier records
  // alone. An empty string means that the record needs no reason.
  std::string whyPresent(DeckRecord r) const {
    const DeckCounts& c = counts_;
    switch (r) {
      case DeckRecord::title:
        return problem_ > 1 ? "problem " + str(problem_ - 1) + " was abandoned, so a new problem starts here"
                            : "";
      case DeckRecord::damping:
        return "ndamp = " + str(c.ndamp) + " value(s)";
      case DeckRecord::listedPeriods:
      case DeckRecord::listedDensities:
        // The count is widened before its sign is changed, so that even the most negative int can
        // be negated without overflow.
        return "nper = " + str(c.nper) + " <= 0 in record 4: a listed grid of " +
               str(-static_cast<long long>(c.nper)) + " periods";
      case DeckRecord::modification:
        return "listed grid";
      case DeckRecord::override:
        return "listed grid: overrides until a period above 50";
      case DeckRecord::rangeFactor:
        return "imod = " + str(c.imod) + ", nmod = " + str(c.nmod) + ": range " + str(c.rangesRead + 1) +
               " of " + str(c.nmod);
      case DeckRecord::targetPoints:
        return "nresp = " + str(c.nresp) + " point(s)";
      case DeckRecord::densityPoints:
        return "nsdf = " + str(c.nsdf) + " > 0 point(s)";
      default:
        return "";
    }
  }

  // The optional records a problem goes without, once record 4 is read.
  void notePresence(const ReadStatement& s) {
    // nsdf is the ninth field. With fewer fields, integerAt has filled in zeros, and notes such as
    // "nresp = 0" would then report values the deck does not hold.
    if (s.fields.size() < 9) return;
    const DeckCounts& c = counts_;
    const std::string p = problemPrefix();
    // The sign of nper selects the grid: 40 means forty generated periods, -40 means forty listed
    // ones, and 0 counts as listed, here and in the test for replaced densities below.
    if (c.nper > 0)
      notes_.push_back(p + "nper = " + str(c.nper) + " > 0 in record 4: the grid of " + str(c.nper) +
                       " periods is generated from tfirst to tlast; records 6 to 10 are absent");
    if (c.nresp == 0) notes_.push_back(p + "nresp = 0 in record 4: no group 11");
    if (c.nsdf == 0)
      notes_.push_back(p +
                       "nsdf = 0 in record 4: the initial density is derived from the target; no group 12");
    if (c.nsdf < 0)
      notes_.push_back(
          p + "nsdf < 0 in record 4: the listed densities of record 7 are the initial density; no group 12");
    if (c.nsdf >= 0 && c.nper <= 0)
      notes_.push_back(
          p + "the listed densities (record 7, groups 9 and 10) are read and then replaced, since nsdf >= 0");
  }

  std::vector<ReadStatement> statements_;
  std::vector<DeckLine> lines_;
  std::vector<std::string> notes_;
  DeckCounts counts_;
  int problem_ = 1;
  bool open_ = false;
};

// The most samples a motion may have on this grid and time step, or 0 when
// not even one fits.
int longestFittingRecord(const groundsim::MotionProblem& p) {
  // A scratch state, so that the trial sample counts leave the caller's state alone. Only naccg is
  // set in it before the check.
  auto state = std::make_unique<groundsim::MotionState>();
  int lo = 0, hi = kRecordLimit;  // fits(lo) or lo == 0; !fits(hi)
  // Bisection, which relies on the check being monotone: if some length fits, a shorter one fits
  // too. The interval of 8000 closes in at most 13 halvings. The upper bound is taken as not
  // fitting without a test, and lo = 0 survives only if no tested length fits.
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    state->naccg = mid;
    if (groundsim::recordFits(p, *state)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

DeckWarning abandonedWarning(const groundsim::MotionProblem& p, int problem, int naccg, size_t nextLine) {
  // The last grid period is the longest because periods ascend. With a longest period of 10 s and
  // dt = 0.01 s the tail is 2000 samples, which leaves room for a motion of fewer than 6000.
  const double longest = at(p.tper, p.nper);
  const double tail = (longest * 2.0) / p.dt;
  std::string m = "problem " + str(problem) + " is abandoned by the record-length check: " + str(naccg) +
                  " samples (duration " + num(p.duration) + " s at dt " + num(p.dt) +
                  " s) plus twice the longest period " + approx(longest) + " s over dt (" + approx(tail) +
                  ") are not below " + str(kRecordLimit) +
                  ". groundsim writes nothing for it, says nothing, and reads line " +
                  str(static_cast<long long>(nextLine)) + " on as the title of a new problem. ";
  const int fits = longestFittingRecord(p);
  if (fits >= 1) {
    // A record of n samples spans n - 1 steps. If 5999 samples fit at dt = 0.01 s, the duration
    // offered is 5998 * 0.01 = 59.98 s; multiplying by 5999 would suggest one sample too many.
    m += "The longest duration that fits is " + approx(static_cast<double>(fits - 1) * p.dt) + " s (" +
         str(fits) + " samples); or lengthen dt or shorten the grid.";
  } else {
    m += "No duration fits this grid and time step: lengthen dt or shorten the grid.";
  }
  // The zeros leave the warning without a place in the deck, since the whole problem is concerned;
  // the field name alone points at duration.
  return {"abandoned-problem", 0, 0, 0, "duration", m};
}

// The fields of one problem read so far, by name.
const ReadField* findField(const std::vector<ReadStatement>& statements, int problem,
                           const std::string& name) {
  // Statements of abandoned problems stay in the list and repeat the same names, hence the filter
  // on the problem number. The pointer returned refers into this vector and holds only while the
  // vector is not changed or moved from.
  for (const ReadStatement& s : statements)
    if (s.problem == problem)
      for (const ReadField& f : s.fields)
        if (f.info.name == name) return &f;
  return nullptr;
}

// Without a field, the end keeps its line and columns at 0, which stands for no known place. The
// values are copied, so the end does not depend on the statement list afterwards.
void placeAt(PredictedEnd& end, const ReadField* f) {
  if (!f) return;
  end.line = f->line;
  end.firstColumn = f->firstColumn;
  end.lastColumn = f->lastColumn();
  end.field = f->info.name;
}

// The number of values a counted record should hold, for the "x of y values read" message. Points
// are pairs, so nresp = 12 expects 24 values; nper = -50 expects 50 listed periods. Records
// without a count give 0.
size_t expectedItems(DeckRecord r, const DeckCounts& c) {
  // Clamping at 0 before the cast matters: a negative count turned into size_t would wrap to a
  // huge number.
  const auto positive = [](long long n) { return n > 0 ? static_cast<size_t>(n) : 0u; };
  switch (r) {
    case DeckRecord::damping:
      return positive(c.ndamp);
    case DeckRecord::listedPeriods:
    case DeckRecord::listedDensities:
      return positive(-static_cast<long long>(c.nper));
    case DeckRecord::targetPoints:
      return 2 * positive(c.nresp);
    case DeckRecord::densityPoints:
      return 2 * positive(c.nsdf);
    default:
      return 0;
  }
}

void explainEndOfFile(PredictedEnd& end, DeckWitness& w) {
  end.kind = "end-of-file";
  // Relies on statementBegun having been called before the end of the deck is met, since back()
  // needs a non-empty list. explainConversion and explainCoverage rest on the same order.
  const ReadStatement& s = w.statements().back();
  const size_t lastLine = w.lines().empty() ? 0 : w.lines().back().number;
  std::string m = lastLine == 0
                      ? std::string("the deck is empty: ")
                      : "the deck ends after line " + str(static_cast<long long>(lastLine)) + " where ";
  // Separates a record that is missing altogether from a counted group that started and then ran
  // out of lines. Only the second case can say how many values arrived.
  if (s.lines.empty()) {
    m += recordLabel(s.record) + " (" + recordTitle(s.record) + ")";
    if (s.problem > 1) m += " of problem " + str(s.problem);
    m += " is expected";
  } else {
    m += recordLabel(s.record) + " (" + recordTitle(s.record) +
         ") needs more records: " + str(static_cast<long long>(s.fields.size())) + " of " +
         str(static_cast<long long>(expectedItems(s.record, w.counts()))) + " values read";
  }
  end.line = lastLine + 1;
  switch (s.record) {
    case DeckRecord::title:
      if (s.problem > 1)
        m += ". Problem " + str(s.problem - 1) +
             " was abandoned by the record-length check (see the warning), so groundsim reads the lines "
             "after it as a "
             "new problem, and there is none";
      break;
    case DeckRecord::override:
      m += ". Group 9 ends only with a record whose period is above 50 (e.g. 99.0)";
      break;
    case DeckRecord::rangeFactor:
      m += ". imod = " + str(w.counts().imod) + " and nmod = " + str(w.counts().nmod) +
           " in record 8 ask for " + str(w.counts().nmod) + " range records";
      break;
    case DeckRecord::damping:
    case DeckRecord::listedPeriods:
    case DeckRecord::listedDensities:
    case DeckRecord::targetPoints:
    case DeckRecord::densityPoints:
      m += ". Check the count in record 4 against the records given";
      break;
    default:
      m += ". A record is missing";
      break;
  }
  end.message = m;
}

// Reading stops at the first bad field, so the culprit is the last field recorded and has
// converted = false. If the last field did convert, the bad one was not recorded, and the message
// names just the record.
void explainConversion(PredictedEnd& end, DeckWitness& w) {
  end.kind = "conversion-error";
  const ReadStatement& s = w.statements().back();
  if (s.fields.empty() || s.fields.back().converted) {
    end.message = "a field of " + recordLabel(s.record) + " cannot be read as a number";
    return;
  }
  const ReadField& f = s.fields.back();
  placeAt(end, &f);
  std::string why;
  // The tests run from the most specific cause to the most general, and the first match gives the
  // reason. An integer field holding 1.2.3 is therefore reported for having a decimal point, not
  // for having two.
  if (f.text.find('\t') != std::string::npos) {
    why = "a tab is not allowed in a numeric field";
  } else if (f.kind == FieldKind::integer && f.text.find('.') != std::string::npos) {
    why = "an integer field takes no decimal point";
  } else if (std::count(f.text.begin(), f.text.end(), '.') > 1) {
    why = "two decimal points: two values share one field (each takes its own " + std::to_string(f.columns) +
          " columns)";
  } else if (f.kind == FieldKind::real &&
             textio::parseReal(f.text, f.decimals).status == textio::ParseStatus::outOfRange) {
    // Found by parsing the text once more with the field's own implied decimals: the recorded
    // field says that conversion failed, but not whether the number was malformed or too large.
    why = "the value is beyond the largest double";
  } else {
    why = "it is not " + std::string(f.kind == FieldKind::integer ? "an integer" : "a number");
  }
  end.message = recordLabel(s.record) + ", line " + str(static_cast<long long>(f.line)) + ", columns " +
                str(static_cast<long long>(f.firstColumn)) + "-" +
                str(static_cast<long long>(f.lastColumn())) + ": `" + f.info.name + "` holds `" + f.text +
                "`, which groundsim cannot read: " + why;
}

void explainCoverage(PredictedEnd& end, DeckWitness& w, const groundsim::MotionProblem& p) {
  const std::vector<ReadStatement>& st = w.statements();
  // The last statement read tells which set of points failed. This depends on groundsim checking
  // the target points before it begins to read group 12.
  const bool density = st.back().record == DeckRecord::densityPoints;
  const int problem = w.problem();
  if (density) {
    end.kind = "density-coverage";
    // Frequencies ascend as periods do, so wgrid(1) belongs to the longest period. A longest
    // period of 10 s gives 0.62832 rad/s, and a first density point at 1.0 rad/s would then leave
    // the low end uncovered.
    const double lowest = at(p.wgrid, 1), highest = at(p.wgrid, p.nper);
    // An index out of range gives NaN, which makes this comparison false, so the last point is
    // blamed whenever the first cannot be shown to be at fault. The target branch works the same
    // way.
    if (at(p.xsdf, 1) - lowest > 0.0) {
      placeAt(end, findField(st, problem, "xsdf(1)"));
      end.message = "the first density point (" + num(at(p.xsdf, 1)) +
                    " rad/s) lies above the grid's lowest frequency " + approx(lowest) +
                    " rad/s (6.2832 / longest period): start the points at or below it";
    } else {
      placeAt(end, findField(st, problem, "xsdf(" + str(p.nsdf) + ")"));
      end.message = "the last density point (" + num(at(p.xsdf, p.nsdf)) +
                    " rad/s) lies below the grid's highest frequency " + approx(highest) +
                    " rad/s (6.2832 / shortest period): extend the points to it or above";
    }
  } else {
    end.kind = "target-coverage";
    const double shortest = at(p.tper, 1), longest = at(p.tper, p.nper);
    if (at(p.xresp, 1) - shortest > 0.0) {
      placeAt(end, findField(st, problem, "xresp(1)"));
      end.message = "the first target point (" + num(at(p.xresp, 1)) +
                    " s) lies above the shortest grid period " + num(shortest) +
                    " s: add a point at that period or below";
    } else {
      placeAt(end, findField(st, problem, "xresp(" + str(p.nresp) + ")"));
      end.message = "the last target point (" + num(at(p.xresp, p.nresp)) +
                    " s) lies below the longest grid period " + num(longest) +
                    " s: add a point at that period or above";
    }
  }
  end.message += "; groundsim stops with 1";
}

// The routine that ran out of room identifies the count to blame, so the names compared here must
// match those in groundsim's diagnostics. A routine without a case gets a general message naming
// it.
void explainCapacity(PredictedEnd& end, DeckWitness& w, const groundsim::MotionProblem& p,
                     const groundsim::MotionState& s) {
  end.kind = "capacity";
  const std::string& r = end.routine;
  const int problem = w.problem();
  const std::vector<ReadStatement>& st = w.statements();
  if (r == "readDamping") {
    placeAt(end, findField(st, problem, "ndamp"));
    end.message = "ndamp = " + str(p.ndamp) + " in record 4 exceeds the 10 damping values groundsim holds";
  } else if (r == "readListedGrid" || r == "PLTX2") {
    placeAt(end, findField(st, problem, "nper"));
    // Quotes nper as the user typed it, with its sign, when record 4 holds the field; the value in
    // the problem is the fallback.
    end.message =
        "nper = " + str(findField(st, problem, "nper") ? findField(st, problem, "nper")->integer : p.nper) +
        " in record 4 asks for more than the 300 periods groundsim holds";
  } else if (r == "readTargetPoints") {
    placeAt(end, findField(st, problem, "nresp"));
    end.message = "nresp = " + str(p.nresp) + " in record 4 exceeds the 1010 target points groundsim holds";
  } else if (r == "readDensityPoints") {
    placeAt(end, findField(st, problem, "nsdf"));
    end.message = "nsdf = " + str(p.nsdf) + " in record 4 exceeds the 300 density points groundsim holds";
  } else if (r == "POLATE") {
    end.message = st.back().record == DeckRecord::densityPoints
                      ? "the density points (group 12) or the grid frequencies are not in ascending order"
                      : "the target points (group 11) or the grid periods are not in ascending order";
  } else if (r == "buildComponents" || r == "DUMMY") {
    // A positive start multiplied by 1.1 up to 1500 times grows by a factor of about 1e62, which
    // spans a practical range of frequencies. A start of 0 stays at 0, however many steps are
    // taken.
    end.message =
        "the frequency components from " + approx(p.wmin) + " to " + approx(p.wmax) +
        " rad/s, each 1.1 times the last, never reach the upper end within 1500: tshort and tlong (or tfirst "
        "and tlast, standing in for a 0) must be positive";
  } else if (r == "synthesizeMotion") {
    placeAt(end, findField(st, problem, "duration"));
    // firstMotionFits stores naccg before it starts the generation, so the count is already known
    // when synthesis exceeds its array.
    end.message = "duration / dt + 1 = " + str(s.naccg) + " samples exceed the 8001 groundsim holds";
  } else {
    end.message = "an array bound is exceeded in " + (r.empty() ? std::string("groundsim") : r);
  }
}

// Looks for the cause after the fact, by testing the inputs in order and giving the first that
// explains the error. The last sentence is the answer when none of the tests applies.
std::string densityMathReason(DeckWitness& w, const groundsim::MotionProblem& p) {
  const double zeta = at(p.damp, 1);
  // Written as a negated comparison so that NaN is caught together with zero and negative damping.
  if (!(zeta > 0.0)) return "the first damping value damp(1) = " + num(zeta) + " must be above 0";
  if (p.nper < 2)
    return "the grid has " + str(p.nper) + " period(s); deriving the density needs at least two";
  // The mean of the whole duration and its level part: 20 s with a level of 10 s gives 15 s. The
  // message has to undo the halving, which is why it asks for twice the needed time as the sum of
  // the two.
  const double tstat = (p.duration + p.tlevel) / 2.0;
  const double lowest = at(p.wgrid, 1);
  const double needed = shortestStationaryDuration(lowest, zeta);
  // The second test catches a zero or negative duration even where the needed time is no larger,
  // and also NaN, for which the first comparison is false.
  if (tstat < needed || !(tstat > 0.0)) {
    std::string m = "the stationary duration (duration + tlevel) / 2 = " + approx(tstat) +
                    " s is too short for the longest grid period " + approx(kTwoPiOfTheGrid / lowest) +
                    " s at damping " + approx(zeta) + ": duration + tlevel must be above " +
                    atLeast(2.0 * needed) + " s";
    // Without a point, the digits take the decimals implied by the field's layout: 20 in a field
    // with two decimals is read as 0.20. That is a likely source of a duration far shorter than
    // intended.
    if (const ReadField* d = findField(w.statements(), w.problem(), "duration");
        d && d->text.find('.') == std::string::npos && d->decimals > 0)
      m += " (`duration` has no decimal point: see the warning)";
    return m;
  }
  return "the density derived from the target is undefined: check the target values and damp(1) (between 0 "
         "and 1)";
}

void explainMath(PredictedEnd& end, DeckWitness& w, const groundsim::MotionProblem& p,
                 const std::string& function) {
  end.kind = "math-error";
  const std::string& r = end.routine;
  std::string why;
  if (r == "SVGW" || r == "initialDensity") {
    // Uses the same test as the start of densityMathReason, so that bad damping is marked at
    // damp(1). The other causes are marked at duration.
    placeAt(end, findField(w.statements(), w.problem(), at(p.damp, 1) > 0.0 ? "duration" : "damp(1)"));
    why = "deriving the initial density from the target: " + densityMathReason(w, p);
  } else if (r == "synthesizeMotion") {
    why =
        "synthesising the first motion: its frequency components carry no power (every density is zero or "
        "undefined)";
    // Negative nsdf takes its densities from the listed grid. If the current problem has no
    // tper(1) field, no periods were listed, which explains the missing power.
    if (p.nsdf < 0 && findField(w.statements(), w.problem(), "tper(1)") == nullptr)
      why += "; nsdf < 0 takes the listed densities, but the grid is generated, so there are none";
  } else if (r == "applyEnvelope") {
    why = "the envelope of case " + str(p.icase) + " overflows: ealpha and ebeta must not be negative";
  } else if (r == "POLATE") {
    why = "interpolating the target or density points: a period, frequency or value is zero or negative";
  } else if (r == "PLTX2") {
    why = "generating the grid: tfirst and tlast must be positive";
  } else {
    why = "in " + (r.empty() ? std::string("groundsim") : r);
  }
  end.message = "a math error (" + function + ") " + why;
}

// Maps the exit status to one of the explanations. A status alone rarely names the cause, so the
// branches also use the routine, the last statement and the problem as groundsim left it.
PredictedEnd explainRunEnd(int status, const CapturedDiagnostics& d, DeckWitness& w,
                           const groundsim::MotionProblem& p, const groundsim::MotionState& s) {
  PredictedEnd end;
  // Only the stored status is cut to eight bits, so 258 would be stored as 2. The comparisons
  // below use the full value.
  end.exitStatus = status & 0xFF;
  end.diagnostic = d.firstLine();
  // Must be set before the branches, because explainCapacity and explainMath choose their message
  // by end.routine.
  end.routine = d.innermostRoutine();
  if (status == kCoverageStop) {
    explainCoverage(end, w, p);
  } else if (status == runtime::fatalStatus(runtime::Message::endOfFile)) {
    explainEndOfFile(end, w);
  } else if (status == runtime::fatalStatus(runtime::Message::conversionError)) {
    explainConversion(end, w);
  } else if (status == runtime::fatalStatus(runtime::Message::arrayBounds)) {
    explainCapacity(end, w, p, s);
  } else if (status == kMathErrorStatus) {
    explainMath(end, w, p, d.mathLine());
  } else if (status == runtime::fatalStatus(runtime::Message::zeroToNegativePower)) {
    end.kind = "zero-power";
    end.message = "the rise of envelope case 4 raises zero to the negative power npow = " + str(p.npow);
  } else {
    // Stops without a case of their own still give groundsim's first diagnostic line, which keeps
    // the cause visible.
    end.kind = "failure";
    end.message = "groundsim ends with \"" + end.diagnostic + "\"";
  }
  return end;
}

// Works out the size of the output from the deck's values. With nmotion = 3, dt = 0.01 s and 2001
// samples, a motion lasts 20 s and ACCRES receives 3 * 2001 = 6003 lines.
PredictedEnd completeEnd(const groundsim::MotionProblem& p, int naccg) {
  PredictedEnd end;
  const bool writes = p.nmotion > 0 && p.ncycle > 0;
  end.motions = writes ? p.nmotion : 0;
  end.samplesPerMotion = naccg;
  end.duration = static_cast<double>(naccg - 1) * p.dt;
  // One operand is widened first, so the product is computed in long long and does not overflow
  // int.
  end.accresLines = static_cast<long long>(end.motions) * naccg;
  if (writes) {
    end.message = "groundsim completes: " + str(end.motions) + " motion(s) of " + str(naccg) + " samples (" +
                  approx(end.duration) + " s at dt " + num(p.dt) + " s); ACCRES will hold " +
                  str(end.accresLines) + " lines";
  } else {
    end.message = "groundsim completes without writing anything (nmotion = " + str(p.nmotion) +
                  ", ncycle = " + str(p.ncycle) + "); ACCRES will be empty";
  }
  return end;
}

// The status of 0 is no forecast here: the kind tells that the end is unknown, and it also keeps
// clean() false.
PredictedEnd notPredicted(int abandoned) {
  PredictedEnd end;
  end.kind = "not-predicted";
  end.exitStatus = 0;
  end.message = "the deck abandons " + str(abandoned) +
                " problems in a row; the check stops reading there and does not predict the end";
  return end;
}

// The first motion of the problem, written nowhere; false when the
// record-length check abandons the problem.
bool firstMotionFits(groundsim::MotionProblem& p, groundsim::MotionState& s,
                     groundsim::ResponseSpectrum& rcal, textio::RecordWriter& nowhere) {
  // Set before the early return, because completeEnd needs the sample count even when there is
  // nothing to generate.
  s.naccg = groundsim::sampleCount(p);
  // With no motion or no cycle asked for, matchMotion is not run, so its record-length check
  // cannot abandon the problem.
  if (p.nmotion <= 0 || p.ncycle <= 0) return true;
  const int32_t cycles = p.ncycle;
  // The cap lasts just for this call. The deck's own ncycle is put back because the closing
  // message, notes and warnings quote it. A RunEnd thrown by matchMotion skips the restoration, so
  // code explaining a failed end must not rely on ncycle.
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
    // A last line without a line feed still counts as a line, whereas a line feed at the very end
    // of the file does not add an empty one.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    // The carriage return goes only where a line feed follows it. The bytes "a\r\nb\r" give the
    // lines "a" and "b\r".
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
  // The remarks below describe what a finished run would write, so they have no place beside a
  // failure or an unknown end.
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

// A group-9 override whose period is within no listed period's tolerance
// changes nothing, silently.
void warnUnmatchedOverrides(const std::vector<ReadStatement>& statements, std::vector<DeckWarning>& out) {
  std::vector<double> periods;
  for (const ReadStatement& s : statements) {
    if (s.record == DeckRecord::listedPeriods) {
      // A new list of periods replaces the old one, so overrides are compared with the grid of
      // their own problem.
      periods.clear();
      for (const ReadField& f : s.fields) periods.push_back(f.real);
    }
    // Passes over the end marker, whose period is above 50, and a record cut short before its
    // second value. The negated comparison passes over NaN as well.
    if (s.record != DeckRecord::override || s.fields.size() != 2 || !(s.fields[0].real <= kEndOfOverrides))
      continue;
    const double period = s.fields[0].real;
    // The tolerance is strict: against a listed period of 0.5 s an override at 0.5001 matches, and
    // one at 0.5003 does not.
    if (std::any_of(periods.begin(), periods.end(),
                    [&](double t) { return std::fabs(period - t) < kPeriodMatch; }))
      continue;
    const ReadField& f = s.fields[0];
    out.push_back({"unmatched-override", f.line, f.firstColumn, f.lastColumn(), f.info.name,
                   "group 9, line " + str(static_cast<long long>(f.line)) + ": the override period " +
                       num(period) + " s is within 0.0002 s of no listed period, so it changes nothing"});
  }
}

}  // namespace

DeckExplanation explainDeck(const std::filesystem::path& data) {
  // Has to come before the deck is opened: the open mode below creates a missing file, and a
  // mistyped path would then look like an empty deck.
  requireReadableFile(data);
  DeckExplanation out;
  DeckWitness witness;
  auto problem = std::make_unique<groundsim::MotionProblem>();
  auto state = std::make_unique<groundsim::MotionState>();
  auto rcal = std::make_unique<groundsim::ResponseSpectrum>();
  // groundsim sets the step at start-up and not per problem, so it is set once here, before the
  // first problem is prepared.
  problem->fstep = kFrequencyStep;
  // Held apart until the end, so that these warnings follow the field traps, which are found after
  // reading is over.
  std::vector<DeckWarning> problemWarnings;
  bool completed = false;
  {
    // Declared outside the try block because the catch clause still reads the captured text. The
    // enclosing braces end the capture before the report is assembled.
    CapturedDiagnostics diagnostics;
    try {
      textio::RecordReader deck(textio::openFile(kDeckUnit, data.string(), textio::OpenMode::openOrCreate));
      // The observer must be in place before the first read; a record it missed would shift the
      // names of those that follow.
      deck.setObserver(&witness);
      textio::RecordWriter nowhere(textio::openFile(kAccresUnit, kNowhere, textio::OpenMode::replace));
      bool fits = false;
      // An abandoned problem leaves the reader just after its last record, and the next pass reads
      // on from there as a new title. The loop ends with the first problem that fits, at the
      // limit, or by a RunEnd, for instance when no lines are left.
      while (!fits && out.abandonedProblems < kMostAbandonedProblems) {
        groundsim::prepareProblem(deck, *problem);
        // After the last record of a problem that fits, no further statement begins, so its counts
        // and notes have to be taken in here.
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
      // The stop may have come in the middle of a statement. Finishing it first gives the
      // explanations the counts from the fields that did arrive.
      witness.finishStatement();
      out.end = explainRunEnd(end.status, diagnostics, witness, *problem, *state);
    }
  }
  // Moved only after the end has been explained, since the explanations search the witness's
  // statements. The later checks use out.statements; the witness still holds the lines.
  out.statements = std::move(witness.statements());
  out.notes = std::move(witness.notes());
  if (completed && problem->nmotion > 0 && problem->ncycle > kCheckedCycles)
    out.notes.push_back("generation was checked on the first " + str(kCheckedCycles) +
                        " cycles of the first motion; later cycles and motions are not run");
  out.warnings = findFieldTraps(out.statements, witness.lines());
  out.warnings.insert(out.warnings.end(), problemWarnings.begin(), problemWarnings.end());
  // Looks at the statements of abandoned problems too, matching the single MotionProblem object
  // that is reused for the whole deck.
  const bool anyTarget = std::any_of(
      out.statements.begin(), out.statements.end(),
      [](const ReadStatement& s) { return s.record == DeckRecord::targetPoints && !s.fields.empty(); });
  warnUnmatchedOverrides(out.statements, out.warnings);
  warnAboutTheProblem(*problem, out.end, anyTarget, out.warnings);
  // Lines left over mean something only after a completed run; after a failure the rest of the
  // deck is naturally unread.
  if (completed)
    warnUnreadLines(data, witness.lines().empty() ? 0 : witness.lines().back().number, out.warnings);
  return out;
}

}  // namespace runfiles
