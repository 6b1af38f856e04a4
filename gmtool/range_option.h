// A range given on the command line as "LO:HI" (--band, --tolerance).
#pragma once

#include <string>

namespace gmtool {

struct Range {
  double lo, hi;
};

// Two finite decimal numbers around one colon; throws CommandError
// `<option>: "<text>" is not LO:HI` otherwise. The order of the two is the
// command's to check.
Range parseRange(const std::string& text, const std::string& option);

}  // namespace gmtool
