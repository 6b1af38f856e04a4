#include "deckinspection/deck_witness.h"

#include <utility>

namespace deckinspection {
namespace {

using groundsim::fieldIndex;

std::string str(long long v) { return std::to_string(v); }

constexpr size_t kNdamp = fieldIndex(DeckRecord::control, "ndamp");
constexpr size_t kNper = fieldIndex(DeckRecord::control, "nper");
constexpr size_t kNresp = fieldIndex(DeckRecord::control, "nresp");
constexpr size_t kNsdf = fieldIndex(DeckRecord::control, "nsdf");
constexpr size_t kImod = fieldIndex(DeckRecord::modification, "imod");
constexpr size_t kNmod = fieldIndex(DeckRecord::modification, "nmod");
constexpr size_t kOverridePeriod = fieldIndex(DeckRecord::override, "period");
// "50": the period above which group 9 ends.
std::string endOfOverridesText() { return formatValue(groundsim::kEndOfOverrides); }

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
  // Appended piece by piece: g++ 12 at -O3 sees a false overlap (-Wrestrict)
  // in prepending to a temporary string.
  r.layout.assign(1, r.letter);
  r.layout += std::to_string(e.w);
  if (r.letter == 'F' || r.letter == 'G') {
    r.layout += '.';
    r.layout += std::to_string(e.d);
  }
  r.text = std::string(f.text);
  r.kind = f.kind == textio::ItemKind::integer ? FieldKind::integer
           : f.kind == textio::ItemKind::text  ? FieldKind::text
                                               : FieldKind::real;
  r.converted = f.converted;
  r.integer = f.integer;
  r.real = f.real;
  return r;
}

}  // namespace

void DeckWitness::statementBegun(const textio::RecordLayout&) {
  finishStatement();
  const DeckRecord next =
      statements_.empty() ? DeckRecord::title : recordAfter(statements_.back().record, counts_);
  if (next == DeckRecord::title && !statements_.empty()) ++problem_;
  ReadStatement s;
  s.problem = problem_;
  s.record = next;
  s.why = whyPresent(next);
  statements_.push_back(std::move(s));
  open_ = true;
}

void DeckWitness::recordRead(size_t number, std::string_view text) {
  lines_.push_back({number, std::string(text)});
  if (!statements_.empty()) statements_.back().lines.push_back(number);
}

void DeckWitness::fieldRead(const textio::FieldRead& f) {
  if (statements_.empty()) return;
  ReadStatement& s = statements_.back();
  if (s.record == DeckRecord::title && !s.fields.empty()) {  // the title's 20 cells are one field
    s.fields.back().text += f.text;
    s.fields.back().columns += f.columns;
    return;
  }
  s.fields.push_back(toReadField(f, s.record, static_cast<int>(s.fields.size())));
}

void DeckWitness::finishStatement() {
  if (!open_) return;
  open_ = false;
  const ReadStatement& s = statements_.back();
  const auto integerAt = [&](size_t i) { return i < s.fields.size() ? s.fields[i].integer : 0; };
  switch (s.record) {
    case DeckRecord::control:
      counts_ = DeckCounts{};
      counts_.ndamp = integerAt(kNdamp);
      counts_.nper = integerAt(kNper);
      counts_.nresp = integerAt(kNresp);
      counts_.nsdf = integerAt(kNsdf);
      notePresence(s);
      break;
    case DeckRecord::modification:
      counts_.imod = integerAt(kImod);
      counts_.nmod = integerAt(kNmod);
      if (counts_.imod == 0) notes_.push_back(problemPrefix() + "imod = 0 in record 8: no group 10");
      break;
    case DeckRecord::override:
      counts_.overridesEnded =
          s.fields.size() == groundsim::recordFormat(DeckRecord::override).fields.size() &&
          s.fields[kOverridePeriod].real > groundsim::kEndOfOverrides;
      if (counts_.overridesEnded)
        statements_.back().why = "the end marker of group 9 (a period above " + endOfOverridesText() + ")";
      break;
    case DeckRecord::rangeFactor:
      ++counts_.rangesRead;
      break;
    default:
      break;
  }
}

std::string DeckWitness::whyPresent(DeckRecord r) const {
  const DeckCounts& c = counts_;
  switch (r) {
    case DeckRecord::title:
      return problem_ > 1 ? "problem " + str(problem_ - 1) + " was abandoned, so a new problem starts here"
                          : "";
    case DeckRecord::damping:
      return "ndamp = " + str(c.ndamp) + " value(s)";
    case DeckRecord::listedPeriods:
    case DeckRecord::listedDensities:
      return "nper = " + str(c.nper) + " <= 0 in record 4: a listed grid of " +
             str(-static_cast<long long>(c.nper)) + " periods";
    case DeckRecord::modification:
      return "listed grid";
    case DeckRecord::override:
      return "listed grid: overrides until a period above " + endOfOverridesText();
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

void DeckWitness::notePresence(const ReadStatement& s) {
  if (s.fields.size() < groundsim::recordFormat(DeckRecord::control).fields.size()) return;
  const DeckCounts& c = counts_;
  const std::string p = problemPrefix();
  if (c.nper > 0)
    notes_.push_back(p + "nper = " + str(c.nper) + " > 0 in record 4: the grid of " + str(c.nper) +
                     " periods is generated from tfirst to tlast; records 6 to 10 are absent");
  if (c.nresp == 0) notes_.push_back(p + "nresp = 0 in record 4: no group 11");
  if (c.nsdf == 0)
    notes_.push_back(p + "nsdf = 0 in record 4: the initial density is derived from the target; no group 12");
  if (c.nsdf < 0)
    notes_.push_back(
        p + "nsdf < 0 in record 4: the listed densities of record 7 are the initial density; no group 12");
  if (c.nsdf >= 0 && c.nper <= 0)
    notes_.push_back(
        p + "the listed densities (record 7, groups 9 and 10) are read and then replaced, since nsdf >= 0");
}

std::string DeckWitness::problemPrefix() const {
  return problem_ > 1 ? "problem " + str(problem_) + ": " : "";
}

}  // namespace deckinspection
