// PEER's AT2 layout of an acceleration record (the NGA databases): a source
// line, an event and station line, a line naming the units (g), a line with
// the count and step ("NPTS=  4000, DT= .01000 SEC"), then the values in
// blank-separated fields, any number a line.
#pragma once

#include <string>
#include <string_view>

#include "recordfiles/recorded_motion.h"

namespace recordfiles {

// True when the fourth line holds the words NPTS and DT.
bool hasAt2CountLine(std::string_view bytes);

// The record in cm/s2; `file` names it in messages. Throws InputError for a
// header that does not give a count and a positive step, a step other than
// one hinted, units other than g (stated or hinted), a value that is not a finite number, or a number of
// values other than NPTS.
RecordedMotion parseAt2(std::string_view bytes, const std::string& file, const RecordHints& hints);

// The four header lines as read, then the values in g, as many a line as the file had.
std::string formatAt2Record(const RecordedMotion& record);

}  // namespace recordfiles
