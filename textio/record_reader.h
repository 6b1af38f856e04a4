// Reads fixed-column records through a RecordLayout: a statement is
// beginStatement, one transfer per item in order, endStatement. Every failure
// (endOfFile, conversionError, readError, recordTooLong) ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/connection.h"
#include "textio/layout.h"
#include "textio/read_observer.h"
#include "textio/text_cell.h"

namespace textio {

class RecordReader {
 public:
  explicit RecordReader(Connection& file) : file_(&file) {}

  void beginStatement(const RecordLayout& layout);
  void transfer(int32_t& item);
  void transfer(double& item);
  void transfer(TextCell& item);
  void endStatement();

  // Reports every record and field read from now on; nullptr for none.
  void setObserver(ReadObserver* observer) { observer_ = observer; }

 private:
  // The data element for the next item; at the layout's end the next record
  // is read and the layout continues at its reversion point.
  const EditDescriptor& currentDataElement();
  // Processes nX and / up to the next data element or the layout's end.
  void passControlElements();
  void finishDataElement();
  std::string_view takeNumericField(const EditDescriptor& e);
  void takeText(const EditDescriptor& e, TextCell& item);
  char charAt(size_t column) const;
  void nextRecord();
  [[noreturn]] void conversionError() const;
  void reportField(const EditDescriptor& e, size_t start, std::string_view text, ItemKind kind,
                   bool converted, int32_t integer, double real) const;

  Connection* file_;
  const RecordLayout* layout_ = nullptr;
  size_t element_ = 0;
  std::string record_;
  size_t column_ = 0;  // 0-based position in record_; may lie beyond its end
  size_t recordNumber_ = 0;
  ReadObserver* observer_ = nullptr;
};

}  // namespace textio
