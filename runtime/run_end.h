// The three ways a run ends: plain stop, stop with a code, fatal failure.
//
// Every end is raised as a RunEnd exception after its diagnostic has been
// written and every connected file has been closed; the program's main
// catches it and returns its exit status. Tests and fuzz targets catch it the
// same way to observe a run's end in-process.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/messages.h"

namespace runtime {

struct RunEnd {
  int status;  // the process exit status this end asks for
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

// Where diagnostics go: standard error, unless a caller that runs a program
// in-process (the companion tool, a test) takes them. An empty sink restores
// standard error.
using DiagnosticSink = std::function<void(std::string_view)>;
void setDiagnosticSink(DiagnosticSink sink);

// How the run's open files are closed on the way out. The file layer
// registers both when it opens its first file; with none registered there is
// nothing to close. closeAll reports a failing close as a fatal end of its
// own; abandonAll, used after a fatal end, reports nothing.
struct FileClosers {
  void (*closeAll)() = nullptr;
  void (*abandonAll)() = nullptr;
};
void setFileClosers(FileClosers closers);

// Names the routine that is active while the scope lives, for the traceback.
class RoutineScope {
 public:
  explicit RoutineScope(const char* name);
  ~RoutineScope();
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;
};

}  // namespace runtime
