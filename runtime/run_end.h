// The three ways a run ends: plain stop, stop with a code, fatal failure.
//
// Every end is raised as a RunEnd exception that carries what the end is as
// values: the message, the file, the routines active and the math function.
// Before it is raised, the end is handed to the run's context (see
// run_context.h), which prints its diagnostic where the program prints, and
// every connected file is closed. The program's main catches it and returns
// its exit status; tests, fuzz targets and the companion tool catch it the
// same way and read its values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/messages.h"
#include "runtime/run_context.h"

namespace runtime {

enum class EndKind {
  plainStop,  // prints nothing, status 0
  codedStop,  // prints its code, status = code
  fatal,      // a catalogue message and the traceback
  mathError,  // the two-line math error and the traceback, status kMathErrorStatus
};

// The file a fatal message names, as the diagnostic shows it.
struct NamedFile {
  int unit = 0;
  std::string path;  // full path
};

struct RunEnd {
  EndKind kind = EndKind::plainStop;
  int status = 0;                 // the process exit status this end asks for
  int stopCode = 0;               // codedStop: the code printed
  Message message{};              // fatal
  std::optional<NamedFile> file;  // fatal, when the message names one
  std::optional<int> osError;     // fatal: the system's error whose text precedes the message
  MathError mathError{};          // mathError
  std::string function;           // mathError: the function as the diagnostic names it ("sqrt", "**")
  // Failures: the active routines the traceback names, innermost first.
  std::vector<std::string> routines;
};

// Exit status of a fatal failure: the message number in the severe-error code space.
constexpr int fatalStatus(Message m) {
  return static_cast<int>(0xC0000000u + static_cast<unsigned>(number(m)));
}

// Plain stop: close every file (a failing close is Message::writeError), print nothing, status 0.
[[noreturn]] void stopRun();
// Stop with a code: the code on standard error as a record, files closed, status = code.
[[noreturn]] void stopRun(int code);

// Fatal failure with a catalogue message that names a file.
[[noreturn]] void reportFatal(Message m, int unit, std::string_view path);
// The same, preceded by the line "forrtl: " + the operating system's text for osError.
[[noreturn]] void reportFatal(Message m, int unit, std::string_view path, int osError);
// Fatal failure with a message that names no file (array bounds, zero to a negative power).
[[noreturn]] void reportFatal(Message m);

// Error of an elementary math function, named as the diagnostic shows it.
[[noreturn]] void reportMathError(MathError e, std::string_view function);

// Message::arrayBounds: an array index outside its declared range.
[[noreturn]] void boundsExceeded();

// How the run's open files are closed on the way out. The file layer
// registers both when it opens its first file; with none registered there is
// nothing to close. Both act on the calling thread's files. closeAll reports
// a failing close as a fatal end of its own; abandonAll, used after a fatal
// end, reports nothing.
struct FileClosers {
  void (*closeAll)() = nullptr;
  void (*abandonAll)() = nullptr;
};
void setFileClosers(FileClosers closers);

}  // namespace runtime
