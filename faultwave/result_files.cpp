#include "faultwave/result_files.h"

#include "runtime/run_end.h"
#include "textio/layout.h"

namespace faultwave {

// A history without samples still gets the one record of an empty statement:
// three blanks through (4(3X,E12.6)), an empty record through (E12.6).

void writeFullRecords(textio::RecordWriter& file, const PulseHistory& history) {
  runtime::RoutineScope scope("writeFullRecords");
  static const textio::RecordLayout layout = textio::parseLayout("(4(3X,E12.6))");
  file.beginStatement(layout);
  for (int i = 1; i <= history.count; ++i) {
    file.transfer(history.time(i));
    file.transfer(history.acc(i));
    file.transfer(history.vel(i));
    file.transfer(history.disp(i));
  }
  file.endStatement();
}

void writeAccelerationRecords(textio::RecordWriter& file, const PulseHistory& history) {
  runtime::RoutineScope scope("writeAccelerationRecords");
  static const textio::RecordLayout layout = textio::parseLayout("(E12.6)");
  file.beginStatement(layout);
  for (int i = 1; i <= history.count; ++i) file.transfer(history.acc(i));
  file.endStatement();
}

}  // namespace faultwave
