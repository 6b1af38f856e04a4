// The deck format holds together: each record's fields are read through
// descriptors of their kind, and a statement's items continue on the next
// record from the layout's start, as the writer and the explainer assume.
#include "groundsim/deck_format.h"

#include <gtest/gtest.h>

#include <string>

namespace groundsim {
namespace {

// Whether a descriptor reads a value of the kind: G reads reals and integers.
bool reads(textio::EditKind descriptor, ValueKind kind) {
  switch (descriptor) {
    case textio::EditKind::A:
      return kind == ValueKind::text;
    case textio::EditKind::I:
      return kind == ValueKind::integer;
    case textio::EditKind::F:
    case textio::EditKind::E:
      return kind == ValueKind::real;
    case textio::EditKind::G:
      return kind != ValueKind::text;
    default:
      return false;
  }
}

TEST(DeckFormat, EachFieldIsReadByADescriptorOfItsKind) {
  for (size_t i = 0; i < kDeckRecords; ++i) {
    const DeckRecord r = static_cast<DeckRecord>(i);
    const RecordFormat& format = recordFormat(r);
    SCOPED_TRACE("record " + std::to_string(format.number) + " " + std::string(format.layout));
    const textio::RecordLayout& layout = parsedLayout(r);
    EXPECT_EQ(layout.reversion, 0u) << "items after the layout's end must start it again";
    ASSERT_FALSE(format.fields.empty());
    if (format.shape == RecordShape::fields) {
      EXPECT_LE(format.fields.size(), static_cast<size_t>(itemsPerRecord(r)));
    }
    // A list: every item of two records' worth, element after element.
    const int items =
        format.shape == RecordShape::fields ? static_cast<int>(format.fields.size()) : 2 * itemsPerRecord(r);
    for (int item = 0; item < items; ++item) {
      const FieldFormat& f = format.fields[static_cast<size_t>(item) % format.fields.size()];
      EXPECT_TRUE(reads(itemDescriptor(r, item).kind, f.kind)) << f.name << ", item " << item;
    }
  }
}

}  // namespace
}  // namespace groundsim
