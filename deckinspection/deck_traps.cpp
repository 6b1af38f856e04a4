#include "deckinspection/deck_traps.h"

#include <map>
#include <string_view>

#include "groundsim/random.h"
#include "textio/field_parse.h"

namespace deckinspection {
namespace {

bool isBlank(char c) { return c == ' '; }

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool hasNonZeroDigit(std::string_view text) {
  for (char c : text) {
    if (c >= '1' && c <= '9') return true;
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') return false;  // exponent
  }
  return false;
}

std::string where(const ReadStatement& s, const ReadField& f) {
  return recordLabel(s.record) + ", line " + std::to_string(f.line) + ", columns " +
         std::to_string(f.firstColumn) + "-" + std::to_string(f.lastColumn()) + ": `" + f.info.name + "`";
}

DeckWarning fieldWarning(const char* kind, const ReadField& f, std::string message) {
  return {kind, f.line, f.firstColumn, f.lastColumn(), f.info.name, std::move(message)};
}

// A real field with implied decimals and no point: its last d digits are
// decimals. Only worth saying when that changes the value.
void impliedDecimals(const ReadStatement& s, const ReadField& f, std::vector<DeckWarning>& out) {
  if (f.kind != FieldKind::real || f.letter != 'F' || f.decimals == 0 || !f.converted) return;
  if (f.text.find('.') != std::string::npos || !hasNonZeroDigit(f.text)) return;
  const textio::RealResult whole = textio::parseReal(f.text, 0);
  if (whole.status != textio::ParseStatus::ok || whole.value == f.real) return;
  const std::string written(trimmed(f.text));
  out.push_back(fieldWarning("implied-decimals", f,
                             where(s, f) + " reads as " + formatValue(f.real) +
                                 " because the field has no decimal point, so its last " +
                                 std::to_string(f.decimals) + " digits are decimals; write `" + written +
                                 ".` for " + formatValue(whole.value)));
}

// Blanks inside a number are ignored, so "1 2" reads 12.
void blanksInNumber(const ReadStatement& s, const ReadField& f, std::vector<DeckWarning>& out) {
  if (f.kind == FieldKind::text || !f.converted) return;
  const std::string_view core = trimmed(f.text);
  if (core.find(' ') == std::string_view::npos) return;
  const std::string value = f.kind == FieldKind::integer ? std::to_string(f.integer) : formatValue(f.real);
  out.push_back(fieldWarning("blanks-in-number", f,
                             where(s, f) + " holds `" + std::string(core) +
                                 "` with blanks between its characters; blanks are ignored, so it reads as " +
                                 value));
}

// The draws start from the seed's six decimals as a 32-bit integer; a seed
// with none (NaN, an infinity, or six digits beyond 32 bits) starts them from
// the integer the conversion gives every such value.
void seedBeyondDraws(const ReadStatement& s, const ReadField& f, std::vector<DeckWarning>& out) {
  if (s.record != DeckRecord::control || f.info.name != "seed" || !f.converted) return;
  if (groundsim::sixDigitsFit(f.real)) return;
  out.push_back(fieldWarning("seed-out-of-range", f,
                             where(s, f) + " reads as " + formatValue(f.real) +
                                 "; the random draws start from its six decimals as a 32-bit integer and "
                                 "it has none, so groundsim starts them from " +
                                 std::to_string(groundsim::sixDigitInteger(f.real)) +
                                 " (as for every NaN, infinite or out-of-range seed)"));
}

// Two numeric fields of one record with characters on both sides of their
// boundary: a value written a column off runs into its neighbour.
void touchingFields(const ReadStatement& s, const ReadField& a, const ReadField& b, const std::string& record,
                    std::vector<DeckWarning>& out) {
  if (a.kind == FieldKind::text || b.kind == FieldKind::text || a.endedByComma || a.line != b.line) return;
  if (b.firstColumn != a.lastColumn() + 1 || b.firstColumn > record.size()) return;
  if (isBlank(record[a.lastColumn() - 1]) || isBlank(record[b.firstColumn - 1])) return;
  out.push_back(
      {"touching-fields", a.line, a.firstColumn, b.lastColumn(), a.info.name,
       where(s, a) + " and `" + b.info.name + "` (columns " + std::to_string(b.firstColumn) + "-" +
           std::to_string(b.lastColumn()) + ") touch with no blank between columns " +
           std::to_string(a.lastColumn()) + " and " + std::to_string(b.firstColumn) +
           ": check that neither value is shifted by a column, since digits that cross the boundary "
           "belong to the other field"});
}

// Characters after the last column a record's statement took are not read.
void textAfterFields(const ReadStatement& s, size_t line, const std::string& record, size_t lastTaken,
                     std::vector<DeckWarning>& out) {
  const size_t first =
      lastTaken < record.size() ? record.find_first_not_of(' ', lastTaken) : std::string::npos;
  if (first == std::string::npos) return;
  const size_t last = record.find_last_not_of(' ');
  const std::string extra = record.substr(first, last - first + 1);
  std::string message = recordLabel(s.record) + ", line " + std::to_string(line) + ": columns " +
                        std::to_string(first + 1) + "-" + std::to_string(last + 1) + " (`" + extra + "`) ";
  message += lastTaken == 0 ? "are not read: this record's statement takes no value from it"
                            : "come after the last field read (column " + std::to_string(lastTaken) +
                                  ") and are ignored";
  out.push_back({"text-after-fields", line, first + 1, last + 1, "", std::move(message)});
}

}  // namespace

std::vector<DeckWarning> findFieldTraps(const std::vector<ReadStatement>& statements,
                                        const std::vector<DeckLine>& lines) {
  std::map<size_t, const std::string*> text;
  for (const DeckLine& l : lines) text[l.number] = &l.text;
  std::vector<DeckWarning> out;
  for (const ReadStatement& s : statements) {
    std::map<size_t, size_t> lastTaken;
    for (size_t line : s.lines) lastTaken[line] = 0;
    for (size_t i = 0; i < s.fields.size(); ++i) {
      const ReadField& f = s.fields[i];
      impliedDecimals(s, f, out);
      blanksInNumber(s, f, out);
      seedBeyondDraws(s, f, out);
      if (i + 1 < s.fields.size() && text.count(f.line))
        touchingFields(s, f, s.fields[i + 1], *text[f.line], out);
      size_t& taken = lastTaken[f.line];
      if (f.lastColumn() > taken) taken = f.lastColumn();
    }
    // A statement that failed stops inside its last record: no verdict on the rest.
    const bool failed = !s.fields.empty() && !s.fields.back().converted;
    for (const auto& [line, taken] : lastTaken)
      if (!failed && text.count(line)) textAfterFields(s, line, *text[line], taken, out);
  }
  return out;
}

}  // namespace deckinspection
