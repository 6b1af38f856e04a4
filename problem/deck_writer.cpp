#include "problem/deck_writer.h"

#include <optional>

#include "problem/field_text.h"

namespace problem {
namespace {

constexpr RealField kGeneral{10, 0};                // G10.0: records 2, 5, 8 and 10
constexpr RealField kEnvelope{10, 4};               // F10.4 of records 3 and 4, groups 9, 11 and 12
constexpr RealField kPeriod{8, 4};                  // F8.4 of record 6
constexpr RealField kDensity{13, 3};                // F13.3 of record 7
constexpr int kIntegerWidth = 5;                    // I5 of records 3 and 4
constexpr int kGeneralWidth = 10;                   // G10.0 holding an integer (record 8)
constexpr int kPerGeneralRecord = 8;                // (8G10.0)
constexpr int kPerPeriodRecord = 10;                // (10F8.4)
constexpr int kPerDensityRecord = 6;                // (6F13.3)
const DeckNumber kEndOfOverrides{99.0, {}, false};  // any period above 50 s ends group 9

// One record built field by field, so that a value that does not fit can say
// which record and columns it was meant for.
class Record {
 public:
  explicit Record(int number) : number_(number) {}

  void real(const DeckNumber& n, RealField field) {
    const std::optional<std::string> text =
        n.computed ? roundedText(n.value, field) : exactText(n.value, field);
    if (!text)
      throw ProblemError(n.origin, shown(n.value) + " does not fit record " + std::to_string(number_) +
                                       ", columns " + columns(field.width) + " (" +
                                       std::to_string(field.width) + " characters)");
    text_ += justified(*text, field.width);
  }
  // Integers fit by the problem file's own limits.
  void integer(int value, int width) { text_ += justified(std::to_string(value), width); }

  std::string line() const { return text_ + "\n"; }

 private:
  std::string columns(int width) const {
    const int first = static_cast<int>(text_.size()) + 1;
    return std::to_string(first) + "-" + std::to_string(first + width - 1);
  }

  int number_;
  std::string text_;
};

// A list read by one statement: as many fields per record as the layout holds,
// continuing on the next records; an empty list still takes one record.
std::string listRecords(int number, const std::vector<DeckNumber>& values, RealField field, int perRecord) {
  std::string out;
  Record record(number);
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && i % static_cast<size_t>(perRecord) == 0) {
      out += record.line();
      record = Record(number);
    }
    record.real(values[i], field);
  }
  return out + record.line();
}

template <size_t N>
std::string tupleRecords(int number, const std::vector<std::array<DeckNumber, N>>& rows, RealField field) {
  std::string out;
  for (const auto& row : rows) {
    Record record(number);
    for (const DeckNumber& n : row) record.real(n, field);
    out += record.line();
  }
  return out;
}

std::string head(const DeckValues& d) {
  std::string out = d.title + "\n";
  Record grid(2);
  for (const DeckNumber* n : {&d.tfirst, &d.tlast, &d.tshort, &d.tlong}) grid.real(*n, kGeneral);
  out += grid.line();

  Record envelope(3);
  envelope.integer(d.icase, kIntegerWidth);
  for (const DeckNumber* n : {&d.trise, &d.tlevel, &d.duration, &d.ea, &d.ealpha, &d.ebeta})
    envelope.real(*n, kEnvelope);
  envelope.integer(d.npow, kIntegerWidth);
  out += envelope.line();

  Record control(4);
  for (const DeckNumber* n : {&d.dt, &d.pga, &d.seed}) control.real(*n, kEnvelope);
  for (int count : {static_cast<int>(d.damping.size()), d.ncycle, d.nmotion, d.nper,
                    static_cast<int>(d.target.size()), d.nsdf})
    control.integer(count, kIntegerWidth);
  out += control.line();
  return out;
}

std::string listedGrid(const DeckValues& d) {
  std::string out = listRecords(6, d.periods, kPeriod, kPerPeriodRecord);
  out += listRecords(7, d.densities, kDensity, kPerDensityRecord);
  Record control(8);
  control.integer(d.scales.empty() ? 0 : 1, kGeneralWidth);
  control.integer(static_cast<int>(d.scales.size()), kGeneralWidth);
  out += control.line();
  out += tupleRecords(9, d.overrides, kEnvelope);
  out += tupleRecords(9, std::vector<std::array<DeckNumber, 2>>{{kEndOfOverrides, DeckNumber{}}}, kEnvelope);
  out += tupleRecords(10, d.scales, kGeneral);
  return out;
}

}  // namespace

std::string writeDeck(const DeckValues& d) {
  std::string out = head(d);
  out += listRecords(5, d.damping, kGeneral, kPerGeneralRecord);
  if (d.nper <= 0) out += listedGrid(d);
  out += tupleRecords(11, d.target, kEnvelope);
  out += tupleRecords(12, d.density, kEnvelope);
  return out;
}

}  // namespace problem
