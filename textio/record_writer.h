// Writes fixed-column records through a RecordLayout. Every record ends in
// CR LF; a statement whose items outlast the layout continues by reversion.
#pragma once

#include <string>

#include "connection.h"
#include "layout.h"

namespace textio {

class RecordWriter {
 public:
  explicit RecordWriter(Connection& file) : file_(&file) {}

  void beginStatement(const RecordLayout& layout);
  void transfer(double item);
  void endStatement();

 private:
  Connection* file_;
  const RecordLayout* layout_ = nullptr;
  size_t element_ = 0;
  std::string record_;
};

}  // namespace textio
