#include "gmtool/check.h"

#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "deckinspection/deck_target.h"
#include "deckinspection/explain_format.h"
#include "gmtool/commands.h"

namespace gmtool {
namespace {

using deckinspection::DeckExplanation;
using deckinspection::FieldKind;
using deckinspection::ReadField;
using deckinspection::ReadStatement;

std::string columns(size_t first, size_t last) { return std::to_string(first) + "-" + std::to_string(last); }

std::string valueText(const ReadField& f) {
  switch (f.kind) {
    case FieldKind::integer:
      return std::to_string(f.integer);
    case FieldKind::text:
      return "\"" + f.text + "\"";
    case FieldKind::real:
      break;
  }
  std::string v = deckinspection::formatValue(f.real);
  if (!f.info.unit.empty()) v += " " + f.info.unit;
  // The value read is shown exactly; the one derived from it, rounded.
  if (f.info.name == "pga")
    v += " (" + deckinspection::explain::approx(f.real * deckinspection::kDeckGravity) + " cm/s2)";
  return v;
}

std::string padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

void writeStatement(const ReadStatement& s, std::ostream& out) {
  out << (s.problem > 1 ? "problem " + std::to_string(s.problem) + ", " : "")
      << deckinspection::recordLabel(s.record) << " (" << deckinspection::recordTitle(s.record) << ") "
      << deckinspection::recordLayout(s.record);
  if (s.lines.empty()) {
    out << ", no line left";
  } else if (s.lines.size() == 1) {
    out << ", line " << s.lines.front();
  } else {
    out << ", lines " << s.lines.front() << "-" << s.lines.back();
  }
  if (!s.why.empty()) out << ": " << s.why;
  out << '\n';
  for (const ReadField& f : s.fields) {
    out << "  " << padded("line " + std::to_string(f.line), 9)
        << padded(columns(f.firstColumn, f.lastColumn()), 8) << padded(f.layout, 7)
        << padded(f.info.name, 12);
    if (f.kind != FieldKind::text) out << padded("\"" + f.text + "\"", 16);
    out << (f.converted ? "= " + valueText(f) : "cannot be read");
    if (!f.info.meaning.empty() && f.kind != FieldKind::text) out << "  -- " << f.info.meaning;
    out << '\n';
  }
}

nlohmann::json orNull(size_t v) { return v == 0 ? nlohmann::json() : nlohmann::json(v); }
nlohmann::json orNull(const std::string& v) { return v.empty() ? nlohmann::json() : nlohmann::json(v); }
nlohmann::json columnPair(size_t first, size_t last) {
  return first == 0 ? nlohmann::json() : nlohmann::json::array({first, last});
}

nlohmann::json fieldJson(const ReadField& f) {
  nlohmann::json j = {{"name", f.info.name},
                      {"unit", f.info.unit},
                      {"meaning", f.info.meaning},
                      {"line", f.line},
                      {"columns", columnPair(f.firstColumn, f.lastColumn())},
                      {"layout", f.layout},
                      {"text", f.text},
                      {"converted", f.converted}};
  if (!f.converted) {
    j["value"] = nullptr;
  } else if (f.kind == FieldKind::integer) {
    j["value"] = f.integer;
  } else if (f.kind == FieldKind::text) {
    j["value"] = f.text;
  } else {
    j["value"] = f.real;  // a NaN or an infinity is written as null; "text" holds what was read
  }
  return j;
}

}  // namespace

void writeCheckText(const DeckExplanation& e, const std::filesystem::path& deck, std::ostream& out) {
  out << deck.string() << ", read as groundsim reads it:\n";
  for (const ReadStatement& s : e.statements) writeStatement(s, out);
  if (!e.notes.empty()) {
    out << "\nNotes:\n";
    for (const std::string& n : e.notes) out << "  " << n << '\n';
  }
  if (!e.warnings.empty()) {
    out << "\nWarnings:\n";
    for (const deckinspection::DeckWarning& w : e.warnings)
      out << "  [" << w.kind << "] " << w.message << '\n';
  }
  out << "\nPrediction: ";
  if (e.end.kind == "complete") {
    out << e.end.message << '\n';
    return;
  }
  if (e.end.kind == "not-predicted") {
    out << "none: " << e.end.message << '\n';
    return;
  }
  out << "groundsim ends with exit status " << e.end.exitStatus << ": " << e.end.message << '\n';
  if (!e.end.diagnostic.empty()) out << "  groundsim prints: " << e.end.diagnostic << '\n';
}

nlohmann::json checkJson(const DeckExplanation& e, const std::filesystem::path& deck) {
  nlohmann::json records = nlohmann::json::array();
  for (const ReadStatement& s : e.statements) {
    nlohmann::json fields = nlohmann::json::array();
    for (const ReadField& f : s.fields) fields.push_back(fieldJson(f));
    records.push_back({{"problem", s.problem},
                       {"record", deckinspection::recordLabel(s.record)},
                       {"title", deckinspection::recordTitle(s.record)},
                       {"layout", deckinspection::recordLayout(s.record)},
                       {"lines", s.lines},
                       {"why", orNull(s.why)},
                       {"fields", fields}});
  }
  nlohmann::json warnings = nlohmann::json::array();
  for (const deckinspection::DeckWarning& w : e.warnings)
    warnings.push_back({{"kind", w.kind},
                        {"line", orNull(w.line)},
                        {"columns", columnPair(w.firstColumn, w.lastColumn)},
                        {"field", orNull(w.field)},
                        {"message", w.message}});
  const deckinspection::PredictedEnd& end = e.end;
  nlohmann::json predicted = {
      {"kind", end.kind},
      {"exitStatus", end.kind == "not-predicted" ? nlohmann::json() : nlohmann::json(end.exitStatus)},
      {"diagnostic", orNull(end.diagnostic)},
      {"routine", orNull(end.routine)},
      {"message", end.message},
      {"line", orNull(end.line)},
      {"columns", columnPair(end.firstColumn, end.lastColumn)},
      {"field", orNull(end.field)}};
  if (end.kind == "complete") {
    predicted["motions"] = end.motions;
    predicted["samplesPerMotion"] = end.samplesPerMotion;
    predicted["duration"] = end.duration;
    predicted["accresLines"] = end.accresLines;
  }
  return {{"deck", deck.string()}, {"records", records}, {"notes", e.notes},
          {"warnings", warnings},  {"end", predicted},   {"abandonedProblems", e.abandonedProblems},
          {"clean", e.clean()}};
}

int runCheck(const CheckOptions& options, std::ostream& out) {
  const DeckExplanation e = deckinspection::explainDeck(options.deck);
  if (options.json) {
    // Deck bytes need not be UTF-8: what is not is shown as U+FFFD.
    out << checkJson(e, options.deck).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  } else {
    writeCheckText(e, options.deck, out);
  }
  return e.clean() ? kSuccess : kProblemFound;
}

void addCheckCommand(CLI::App& app, Dispatcher& dispatch) {
  CLI::App* command = app.add_subcommand(
      "check",
      "Explain a groundsim deck record by record, warn about fixed-column traps, and predict how groundsim "
      "will end. Exit 0: groundsim completes and nothing looks wrong; 1: a warning or a failing run; 2: the "
      "deck cannot be read.");
  auto options = std::make_shared<CheckOptions>();
  command->add_option("DATA", options->deck, "the deck to explain")->capture_default_str();
  command
      ->add_flag("--json", options->json,
                 "print one JSON object (records, warnings, predicted end) instead of text; default: text")
      ->capture_default_str();
  dispatch.bind(command, [options] { return runCheck(*options, std::cout); });
}

}  // namespace gmtool
