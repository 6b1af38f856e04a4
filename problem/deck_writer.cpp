#include "problem/deck_writer.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "problem/field_text.h"

namespace problem {
namespace {

using groundsim::DeckRecord;

// Group 9 ends with a record of a period above its limit and no density.
const DeckNumber kEndOfOverrides{groundsim::kOverridesEndMarker, {}, false};

// Item `item` of a statement of record r, in the columns after the first
// `before` of its record; a value that does not fit is an error naming them.
std::string realText(DeckRecord r, int item, const DeckNumber& n, size_t before) {
  const RealField field = realField(r, item);
  const std::optional<std::string> text =
      n.computed ? roundedText(n.value, field) : exactText(n.value, field);
  if (!text) {
    const size_t first = before + 1, last = before + static_cast<size_t>(field.width);
    throw ProblemError(n.origin, shown(n.value) + " does not fit record " +
                                     std::to_string(groundsim::recordFormat(r).number) + ", columns " +
                                     std::to_string(first) + "-" + std::to_string(last) + " (" +
                                     std::to_string(field.width) + " characters)");
  }
  return justified(*text, field.width);
}

// One record built from its fields by name and written in the order and
// columns its format gives, so that a value that does not fit can say which
// record and columns it was meant for. A field not set is left blank (it
// reads as zero); the record ends after the last field set.
class Record {
 public:
  explicit Record(DeckRecord record) : record_(record) {}

  void set(std::string_view name, const DeckNumber& n) { values_[at(name)] = n; }
  // Integers fit by the problem file's own limits.
  void set(std::string_view name, int n) { values_[at(name)] = n; }

  std::string line() const {
    size_t last = 0;
    for (size_t i = 0; i < values_.size(); ++i)
      if (!std::holds_alternative<std::monostate>(values_[i])) last = i + 1;
    std::string text;
    for (size_t i = 0; i < last; ++i) text += fieldText(text.size(), static_cast<int>(i));
    return text + "\n";
  }

 private:
  using Value = std::variant<std::monostate, DeckNumber, int>;

  size_t at(std::string_view name) {
    const size_t i = groundsim::fieldIndex(record_, name);
    if (values_.size() <= i) values_.resize(i + 1);
    return i;
  }

  std::string fieldText(size_t before, int item) const {
    const int width = groundsim::itemDescriptor(record_, item).w;
    const Value& v = values_[static_cast<size_t>(item)];
    if (const int* n = std::get_if<int>(&v)) return justified(std::to_string(*n), width);
    if (const DeckNumber* n = std::get_if<DeckNumber>(&v)) return realText(record_, item, *n, before);
    return std::string(static_cast<size_t>(width), ' ');
  }

  DeckRecord record_;
  std::vector<Value> values_;
};

// One record of a list's items, `first` the index of the first in its statement.
std::string listLine(DeckRecord r, std::span<const DeckNumber> items, size_t first) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += realText(r, static_cast<int>(first + i), items[i], text.size());
  return text + "\n";
}

// A list read by one statement: as many items per record as the layout holds,
// continuing on the next records; an empty list still takes one record.
std::string listRecords(DeckRecord r, std::span<const DeckNumber> items) {
  const size_t perRecord = static_cast<size_t>(groundsim::itemsPerRecord(r));
  std::string out;
  size_t first = 0;
  do {
    const size_t count = std::min(perRecord, items.size() - first);
    out += listLine(r, items.subspan(first, count), first);
    first += count;
  } while (first < items.size());
  return out;
}

// A list of elements of N items each, read by one statement.
template <size_t N>
std::string elementList(DeckRecord r, const std::vector<std::array<DeckNumber, N>>& elements) {
  std::vector<DeckNumber> items;
  for (const auto& element : elements) items.insert(items.end(), element.begin(), element.end());
  return listRecords(r, items);
}

// One record per row of a group, each row the record's fields in order.
template <size_t N>
std::string rowRecords(DeckRecord r, const std::vector<std::array<DeckNumber, N>>& rows) {
  static_assert(N > 0);
  std::string out;
  for (const auto& row : rows) {
    Record record(r);
    for (size_t i = 0; i < N; ++i) record.set(groundsim::recordFormat(r).fields[i].name, row[i]);
    out += record.line();
  }
  return out;
}

std::string head(const DeckValues& d) {
  std::string out = d.title + "\n";
  Record grid(DeckRecord::periodRange);
  grid.set("tfirst", d.tfirst);
  grid.set("tlast", d.tlast);
  grid.set("tshort", d.tshort);
  grid.set("tlong", d.tlong);
  out += grid.line();

  Record envelope(DeckRecord::envelope);
  envelope.set("icase", d.icase);
  envelope.set("trise", d.trise);
  envelope.set("tlevel", d.tlevel);
  envelope.set("duration", d.duration);
  envelope.set("ea", d.ea);
  envelope.set("ealpha", d.ealpha);
  envelope.set("ebeta", d.ebeta);
  envelope.set("npow", d.npow);
  out += envelope.line();

  Record control(DeckRecord::control);
  control.set("dt", d.dt);
  control.set("pga", d.pga);
  control.set("seed", d.seed);
  control.set("ndamp", static_cast<int>(d.damping.size()));
  control.set("ncycle", d.ncycle);
  control.set("nmotion", d.nmotion);
  control.set("nper", d.nper);
  control.set("nresp", static_cast<int>(d.target.size()));
  control.set("nsdf", d.nsdf);
  out += control.line();
  return out;
}

std::string listedGrid(const DeckValues& d) {
  std::string out = listRecords(DeckRecord::listedPeriods, d.periods);
  out += listRecords(DeckRecord::listedDensities, d.densities);
  Record modification(DeckRecord::modification);
  modification.set("imod", d.scales.empty() ? 0 : 1);
  modification.set("nmod", static_cast<int>(d.scales.size()));
  out += modification.line();
  out += rowRecords(DeckRecord::override, d.overrides);
  out += rowRecords(DeckRecord::override, std::vector<OverrideRow>{{kEndOfOverrides, DeckNumber{}}});
  out += rowRecords(DeckRecord::rangeFactor, d.scales);
  return out;
}

}  // namespace

RealField realField(DeckRecord r, int item) {
  const textio::EditDescriptor& e = groundsim::itemDescriptor(r, item);
  return {e.w, e.d};
}

std::string writeDeck(const DeckValues& d) {
  std::string out = head(d);
  out += listRecords(DeckRecord::damping, d.damping);
  if (d.nper <= 0) out += listedGrid(d);
  if (!d.target.empty()) out += elementList(DeckRecord::targetPoints, d.target);
  if (!d.density.empty()) out += elementList(DeckRecord::densityPoints, d.density);
  return out;
}

}  // namespace problem
