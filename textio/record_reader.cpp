/*
 * Reads items from fixed-column records by walking a flattened layout. beginStatement reads a
 * record and stops at the first data element; each transfer then takes its field at column_,
 * converts it and moves on, passing gaps and slashes on the way. The layout is held by pointer, so
 * it must outlive the statement, and transfers belong between beginStatement and endStatement.
 */
#include "textio/record_reader.h"

#include <stdexcept>

#include "runtime/run_end.h"
#include "textio/field_parse.h"

namespace textio {
namespace {

// A layout element that does not fit the item is a fault of the program's
// fixed layouts, not of the input.
[[noreturn]] void layoutMismatch() {
  throw std::logic_error("record layout element does not fit the item transferred");
}

}  // namespace

void RecordReader::beginStatement(const RecordLayout& layout) {
  layout_ = &layout;
  element_ = 0;
  if (observer_) observer_->statementBegun(layout);
  // The record comes first because nextRecord resets column_, and a leading 3X must count from
  // there. A statement without items still consumes this record.
  nextRecord();
  passControlElements();
}

void RecordReader::transfer(int32_t& item) {
  const EditDescriptor& e = currentDataElement();
  if (e.kind != EditKind::I && e.kind != EditKind::G) layoutMismatch();
  const size_t start = column_;
  const std::string_view field = takeNumericField(e);
  IntResult result = parseInteger(field);
  const bool ok = result.status == ParseStatus::ok;
  // Reported before the failure check, so the observer also sees a field that ends the run, and
  // before finishDataElement, which may read a new record and so overwrite the text that field
  // points into.
  if (observer_) reportField(e, start, field, ItemKind::integer, ok, result.value, 0.0);
  if (!ok) conversionError();
  item = result.value;
  finishDataElement();
}

void RecordReader::transfer(double& item) {
  const EditDescriptor& e = currentDataElement();
  if (e.kind != EditKind::F && e.kind != EditKind::E && e.kind != EditKind::G) layoutMismatch();
  const size_t start = column_;
  const std::string_view field = takeNumericField(e);
  // With d = 4, a field 12345 without a point becomes 1.2345.
  RealResult result = parseReal(field, e.d);
  const bool ok = result.status == ParseStatus::ok;
  if (observer_) reportField(e, start, field, ItemKind::real, ok, 0, result.value);
  if (!ok) conversionError();
  item = result.value;
  finishDataElement();
}

void RecordReader::transfer(TextCell& item) {
  const EditDescriptor& e = currentDataElement();
  if (e.kind != EditKind::A) layoutMismatch();
  const size_t start = column_;
  takeText(e, item);
  if (observer_) {
    const std::string_view record(record_);
    const std::string_view field =
        start < record.size() ? record.substr(start, static_cast<size_t>(e.w)) : "";
    reportField(e, start, field, ItemKind::text, true, 0, 0.0);
  }
  finishDataElement();
}

void RecordReader::endStatement() {
  // The rest of the record is dropped: the next statement reads a new one.
  layout_ = nullptr;
  element_ = 0;
  column_ = 0;
}

const EditDescriptor& RecordReader::currentDataElement() {
  const auto& elements = layout_->elements;
  if (element_ == elements.size()) {
    // Reading waits until a further item asks for it, so a statement whose items exactly fill the
    // layout takes no extra record.
    nextRecord();
    element_ = layout_->reversion;
    passControlElements();
    if (element_ == elements.size()) throw std::logic_error("record layout reverts to no data element");
  }
  return elements[element_];
}

void RecordReader::passControlElements() {
  const auto& elements = layout_->elements;
  while (element_ < elements.size() && !isData(elements[element_])) {
    const EditDescriptor& e = elements[element_];
    if (e.kind == EditKind::X) {
      column_ += static_cast<size_t>(e.w);
    } else {
      nextRecord();
    }
    ++element_;
  }
}

// A slash behind the element just used takes effect here, reading its record even if no item
// follows.
void RecordReader::finishDataElement() {
  ++element_;
  passControlElements();
}

// The next w columns, cut short by a comma (which is consumed); columns past
// the record's end are blanks, which numeric conversion ignores.
std::string_view RecordReader::takeNumericField(const EditDescriptor& e) {
  size_t width = static_cast<size_t>(e.w);
  std::string_view rest;
  if (column_ < record_.size()) rest = std::string_view(record_).substr(column_, width);
  size_t comma = rest.find(',');
  if (comma != std::string_view::npos) {
    // With w = 10 and 12,345 ahead, the field is 12 and column_ advances by 3, so the next field
    // starts right after the comma and not at its fixed column.
    column_ += comma + 1;
    return rest.substr(0, comma);
  }
  column_ += width;
  return rest;
}

// A field wider than the cell keeps its rightmost characters; a narrower one
// is stored left-justified and blank-filled.
void RecordReader::takeText(const EditDescriptor& e, TextCell& item) {
  size_t width = static_cast<size_t>(e.w);
  size_t cell = item.size();
  size_t skipped = width > cell ? width - cell : 0;
  // With w = 10 the first 2 columns are skipped to fit the 8-byte cell; with w = 4 the cell gets 4
  // characters and 4 blanks.
  for (size_t k = 0; k < cell; ++k) item[k] = skipped + k < width ? charAt(column_ + skipped + k) : ' ';
  column_ += width;
}

char RecordReader::charAt(size_t column) const { return column < record_.size() ? record_[column] : ' '; }

void RecordReader::nextRecord() {
  if (!readRecord(*file_, record_))
    runtime::reportFatal(runtime::Message::endOfFile, file_->unit, file_->path);
  column_ = 0;
  ++recordNumber_;
  if (observer_) observer_->recordRead(recordNumber_, record_);
}

void RecordReader::reportField(const EditDescriptor& e, size_t start, std::string_view text, ItemKind kind,
                               bool converted, int32_t integer, double real) const {
  // A field cut off by the record's end can also be one character shorter than its columns, so the
  // comma itself is checked too.
  const bool comma = kind != ItemKind::text && column_ - start == text.size() + 1 &&
                     start + text.size() < record_.size() && record_[start + text.size()] == ',';
  observer_->fieldRead(
      FieldRead{recordNumber_, start + 1, column_ - start, comma, e, text, kind, converted, integer, real});
}

void RecordReader::conversionError() const {
  runtime::reportFatal(runtime::Message::conversionError, file_->unit, file_->path);
}

}  // namespace textio
