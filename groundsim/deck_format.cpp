#include "groundsim/deck_format.h"

#include <vector>

namespace groundsim {
namespace {

constexpr bool inRecordOrder() {
  for (size_t i = 0; i < kDeckRecords; ++i)
    if (kDeckFormat[i].number != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(inRecordOrder(), "kDeckFormat is indexed by DeckRecord");

// A field kept by the reader is kept as its kind.
constexpr bool homesMatchKinds() {
  for (const RecordFormat& r : kDeckFormat)
    for (const FieldFormat& f : r.fields)
      if ((f.realHome && f.kind != ValueKind::real) || (f.integerHome && f.kind != ValueKind::integer))
        return false;
  return true;
}
static_assert(homesMatchKinds());

struct ParsedRecord {
  textio::RecordLayout layout;
  std::vector<textio::EditDescriptor> items;  // the data descriptors, in order
};

const ParsedRecord& parsed(DeckRecord r) {
  static const std::array<ParsedRecord, kDeckRecords> records = [] {
    std::array<ParsedRecord, kDeckRecords> out;
    for (size_t i = 0; i < kDeckRecords; ++i) {
      out[i].layout = textio::parseLayout(kDeckFormat[i].layout);
      for (const textio::EditDescriptor& e : out[i].layout.elements)
        if (textio::isData(e)) out[i].items.push_back(e);
    }
    return out;
  }();
  return records[static_cast<size_t>(r)];
}

}  // namespace

const textio::RecordLayout& parsedLayout(DeckRecord r) { return parsed(r).layout; }

int itemsPerRecord(DeckRecord r) { return static_cast<int>(parsed(r).items.size()); }

const textio::EditDescriptor& itemDescriptor(DeckRecord r, int item) {
  const std::vector<textio::EditDescriptor>& items = parsed(r).items;
  return items[static_cast<size_t>(item) % items.size()];
}

}  // namespace groundsim
