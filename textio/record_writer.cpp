/*
 * Builds fixed-column records in record_ by walking a flattened layout. advanceToData runs ahead
 * of the items: it places gaps, writes finished records and stops at the next data element, which
 * the next transfer fills. endStatement writes what is left and flushes the file.
 */
#include "textio/record_writer.h"

#include <stdexcept>

#include "textio/field_format.h"

namespace textio {

void RecordWriter::beginStatement(const RecordLayout& layout) {
  layout_ = &layout;
  element_ = 0;
  record_.clear();
  atLayoutEnd_ = false;
  advanceToData();
}

void RecordWriter::transfer(double item) {
  // Reversion waits for another item, so a statement that exactly fills the layout starts no
  // further record.
  if (atLayoutEnd_) {
    atLayoutEnd_ = false;
    record_.clear();
    element_ = layout_->reversion;
    advanceToData();
    if (atLayoutEnd_) throw std::logic_error("layout reverts to a group without data elements");
  }
  const EditDescriptor& e = layout_->elements[element_];
  switch (e.kind) {
    case EditKind::F:
      formatFixed(record_, item, e.w, e.d);
      break;
    case EditKind::E:
      formatExponent(record_, item, e.w, e.d);
      break;
    default:  // the programs' output layouts hold only F and E for their reals
      throw std::logic_error("no output form for a real item in this layout element");
  }
  ++element_;
  advanceToData();
}

void RecordWriter::endStatement() {
  // At the layout's end advanceToData has already written the record; writing again would
  // duplicate it.
  if (!atLayoutEnd_) writeRecord(*file_, record_);
  flushRecords(*file_);
  layout_ = nullptr;
}

void RecordWriter::advanceToData() {
  const auto& elements = layout_->elements;
  for (; element_ < elements.size(); ++element_) {
    const EditDescriptor& e = elements[element_];
    if (e.kind == EditKind::X) {
      record_.append(static_cast<size_t>(e.w), ' ');
    } else if (e.kind == EditKind::Slash) {
      writeRecord(*file_, record_);
      record_.clear();
    } else {
      return;
    }
  }
  // Closing parenthesis: the record is complete whether or not items remain.
  writeRecord(*file_, record_);
  atLayoutEnd_ = true;
}

}  // namespace textio
