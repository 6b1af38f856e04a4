// Writes fixed-column records through a RecordLayout. Every record ends in
// CR LF; a statement whose items outlast the layout continues by reversion.
// The records of a statement are handed to the system when it ends.
#pragma once

#include <string>

#include "textio/connection.h"
#include "textio/layout.h"

namespace textio {

class RecordWriter {
 public:
  explicit RecordWriter(Connection& file) : file_(&file) {}

  void beginStatement(const RecordLayout& layout);
  void transfer(double item);
  void endStatement();

 private:
  void advanceToData();  // places nX gaps, writes records at / and at the layout's end

  Connection* file_;
  const RecordLayout* layout_ = nullptr;
  size_t element_ = 0;
  std::string record_;  // columns 1 .. position-1 of the current record, reused
  // The layout's closing parenthesis was reached and its record written; the
  // next item, if any, starts a new record at the reversion point.
  bool atLayoutEnd_ = false;
};

}  // namespace textio
