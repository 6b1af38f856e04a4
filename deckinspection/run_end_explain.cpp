#include "deckinspection/run_end_explain.h"

#include <algorithm>
#include <string>
#include <vector>

#include "deckinspection/explain_format.h"
#include "deckinspection/peak_factor.h"
#include "groundsim/constants.h"
#include "runtime/diagnostic_text.h"
#include "textio/field_parse.h"

namespace deckinspection {
namespace {

using explain::approx;
using explain::at;
using explain::atLeast;
using explain::num;
using explain::str;

// The fields of one problem read so far, by name.
const ReadField* findField(const std::vector<ReadStatement>& statements, int problem,
                           const std::string& name) {
  for (const ReadStatement& s : statements)
    if (s.problem == problem)
      for (const ReadField& f : s.fields)
        if (f.info.name == name) return &f;
  return nullptr;
}

void placeAt(PredictedEnd& end, const ReadField* f) {
  if (!f) return;
  end.line = f->line;
  end.firstColumn = f->firstColumn;
  end.lastColumn = f->lastColumn();
  end.field = f->info.name;
}

size_t expectedItems(DeckRecord r, const DeckCounts& c) {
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

void explainEndOfFile(PredictedEnd& end, const DeckWitness& w) {
  end.kind = "end-of-file";
  const ReadStatement& s = w.statements().back();
  const size_t lastLine = w.lines().empty() ? 0 : w.lines().back().number;
  std::string m = lastLine == 0
                      ? std::string("the deck is empty: ")
                      : "the deck ends after line " + str(static_cast<long long>(lastLine)) + " where ";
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

void explainConversion(PredictedEnd& end, const DeckWitness& w) {
  end.kind = "conversion-error";
  const ReadStatement& s = w.statements().back();
  if (s.fields.empty() || s.fields.back().converted) {
    end.message = "a field of " + recordLabel(s.record) + " cannot be read as a number";
    return;
  }
  const ReadField& f = s.fields.back();
  placeAt(end, &f);
  std::string why;
  if (f.text.find('\t') != std::string::npos) {
    why = "a tab is not allowed in a numeric field";
  } else if (f.kind == FieldKind::integer && f.text.find('.') != std::string::npos) {
    why = "an integer field takes no decimal point";
  } else if (std::count(f.text.begin(), f.text.end(), '.') > 1) {
    why = "two decimal points: two values share one field (each takes its own " + std::to_string(f.columns) +
          " columns)";
  } else if (f.kind == FieldKind::real &&
             textio::parseReal(f.text, f.decimals).status == textio::ParseStatus::outOfRange) {
    why = "the value is beyond the largest double";
  } else {
    why = "it is not " + std::string(f.kind == FieldKind::integer ? "an integer" : "a number");
  }
  end.message = recordLabel(s.record) + ", line " + str(static_cast<long long>(f.line)) + ", columns " +
                str(static_cast<long long>(f.firstColumn)) + "-" +
                str(static_cast<long long>(f.lastColumn())) + ": `" + f.info.name + "` holds `" + f.text +
                "`, which groundsim cannot read: " + why;
}

void explainCoverage(PredictedEnd& end, const DeckWitness& w, const groundsim::MotionProblem& p) {
  const std::vector<ReadStatement>& st = w.statements();
  const bool density = st.back().record == DeckRecord::densityPoints;
  const int problem = w.problem();
  if (density) {
    end.kind = "density-coverage";
    const double lowest = at(p.wgrid, 1), highest = at(p.wgrid, p.nper);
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

void explainCapacity(PredictedEnd& end, const DeckWitness& w, const groundsim::MotionProblem& p,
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
    end.message =
        "the frequency components from " + approx(p.wmin) + " to " + approx(p.wmax) +
        " rad/s, each 1.1 times the last, never reach the upper end within 1500: tshort and tlong (or tfirst "
        "and tlast, standing in for a 0) must be positive";
  } else if (r == "synthesizeMotion") {
    placeAt(end, findField(st, problem, "duration"));
    end.message = "duration / dt + 1 = " + str(s.naccg) + " samples exceed the 8001 groundsim holds";
  } else {
    end.message = "an array bound is exceeded in " + (r.empty() ? std::string("groundsim") : r);
  }
}

std::string densityMathReason(const DeckWitness& w, const groundsim::MotionProblem& p) {
  const double zeta = at(p.damp, 1);
  if (!(zeta > 0.0)) return "the first damping value damp(1) = " + num(zeta) + " must be above 0";
  if (p.nper < 2)
    return "the grid has " + str(p.nper) + " period(s); deriving the density needs at least two";
  const double tstat = (p.duration + p.tlevel) / 2.0;
  const double lowest = at(p.wgrid, 1);
  const double needed = shortestStationaryDuration(lowest, zeta);
  if (tstat < needed || !(tstat > 0.0)) {
    std::string m = "the stationary duration (duration + tlevel) / 2 = " + approx(tstat) +
                    " s is too short for the longest grid period " +
                    approx(groundsim::kTwoPiFourDigits / lowest) + " s at damping " + approx(zeta) +
                    ": duration + tlevel must be above " + atLeast(2.0 * needed) + " s";
    if (const ReadField* d = findField(w.statements(), w.problem(), "duration");
        d && d->text.find('.') == std::string::npos && d->decimals > 0)
      m += " (`duration` has no decimal point: see the warning)";
    return m;
  }
  return "the density derived from the target is undefined: check the target values and damp(1) (between 0 "
         "and 1)";
}

void explainMath(PredictedEnd& end, const DeckWitness& w, const groundsim::MotionProblem& p,
                 const std::string& function) {
  end.kind = "math-error";
  const std::string& r = end.routine;
  std::string why;
  if (r == "SVGW" || r == "initialDensity") {
    placeAt(end, findField(w.statements(), w.problem(), at(p.damp, 1) > 0.0 ? "duration" : "damp(1)"));
    why = "deriving the initial density from the target: " + densityMathReason(w, p);
  } else if (r == "synthesizeMotion") {
    why =
        "synthesising the first motion: its frequency components carry no power (every density is zero or "
        "undefined)";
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

}  // namespace

PredictedEnd explainRunEnd(const runtime::RunEnd& ran, const DeckWitness& w,
                           const groundsim::MotionProblem& p, const groundsim::MotionState& s) {
  using runtime::EndKind;
  using runtime::Message;
  PredictedEnd end;
  end.exitStatus = ran.status & 0xFF;
  end.diagnostic = runtime::headline(ran);
  end.routine = ran.routines.empty() ? std::string() : ran.routines.front();
  const auto fatal = [&](Message m) { return ran.kind == EndKind::fatal && ran.message == m; };
  if (ran.kind == EndKind::codedStop && ran.stopCode == groundsim::kCoverageStop) {
    explainCoverage(end, w, p);
  } else if (fatal(Message::endOfFile)) {
    explainEndOfFile(end, w);
  } else if (fatal(Message::conversionError)) {
    explainConversion(end, w);
  } else if (fatal(Message::arrayBounds)) {
    explainCapacity(end, w, p, s);
  } else if (ran.kind == EndKind::mathError) {
    explainMath(end, w, p, runtime::mathErrorLine(ran));
  } else if (fatal(Message::zeroToNegativePower)) {
    end.kind = "zero-power";
    end.message = "the rise of envelope case 4 raises zero to the negative power npow = " + str(p.npow);
  } else {
    end.kind = "failure";
    end.message = "groundsim ends with \"" + end.diagnostic + "\"";
  }
  return end;
}

PredictedEnd completeEnd(const groundsim::MotionProblem& p, int naccg) {
  PredictedEnd end;
  const bool writes = p.nmotion > 0 && p.ncycle > 0;
  end.motions = writes ? p.nmotion : 0;
  end.samplesPerMotion = naccg;
  end.duration = static_cast<double>(naccg - 1) * p.dt;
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

PredictedEnd notPredicted(int abandoned) {
  PredictedEnd end;
  end.kind = "not-predicted";
  end.exitStatus = 0;
  end.message = "the deck abandons " + str(abandoned) +
                " problems in a row; the check stops reading there and does not predict the end";
  return end;
}

}  // namespace deckinspection
