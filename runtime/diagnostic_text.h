// The text a run end prints on standard error, rendered from its values.
#pragma once

#include <string>

#include "runtime/run_end.h"

namespace runtime {

// The whole diagnostic, CR LF line ends, as the program prints it: nothing
// for a plain stop, the code for a coded stop, the catalogue line (after the
// system's text, when there is one) or the two-line math error followed by
// the traceback for a failure.
std::string diagnosticText(const RunEnd& end);

// The first line of the diagnostic that holds text, as a terminal shows it: a
// line feed inside a path ends it and trailing blanks are not seen. Empty for
// a plain stop.
std::string headline(const RunEnd& end);

// A math error's second line without its dash: "sqrt: DOMAIN error".
std::string mathErrorLine(const RunEnd& end);

// Writes the diagnostic to standard error (file descriptor 2); the report of
// a thread's own run context.
void printDiagnostic(const RunEnd& end);

}  // namespace runtime
