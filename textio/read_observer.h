// An optional witness of what a RecordReader reads: each record's text and
// each field's columns, descriptor, text and value. It sees exactly what the
// reader does and changes nothing of it; a reader without an observer pays
// one pointer test per field and per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/layout.h"

namespace textio {

enum class ItemKind { integer, real, text };

struct FieldRead {
  size_t record;       // number of the record in the file, from 1
  size_t firstColumn;  // from 1
  size_t columns;      // columns taken, a terminating comma included
  bool endedByComma;
  EditDescriptor descriptor;
  std::string_view text;  // the field's characters (before a comma); valid during the call
  ItemKind kind;
  bool converted;  // false: the field cannot be read and the run ends next
  int32_t integer;
  double real;
};

class ReadObserver {
 public:
  virtual ~ReadObserver() = default;
  virtual void statementBegun(const RecordLayout& /*layout*/) {}
  // A record taken from the file, without its line end; valid during the call.
  virtual void recordRead(size_t /*number*/, std::string_view /*text*/) {}
  virtual void fieldRead(const FieldRead& /*field*/) {}
};

}  // namespace textio
