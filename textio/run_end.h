// The three ways a run ends: plain stop, stop with a code, fatal failure.
//
// Every end is raised as a RunEnd exception after its diagnostic has been
// written and every connected file has been closed; the program's main
// catches it and returns its exit status. Tests and fuzz targets catch it the
// same way to observe a run's end in-process.
#pragma once

#include <functional>
#include <string_view>

namespace textio {

struct RunEnd {
  int status;  // the process exit status this end asks for
};

// Exit status of a fatal failure with message number n (severe code).
constexpr int fatalStatus(int n) { return static_cast<int>(0xC0000000u + static_cast<unsigned>(n)); }

// Plain stop: close every file (a failing close is message 38), print nothing, status 0.
[[noreturn]] void stopRun();
// Stop with a code: the code on standard error as a record, files closed, status = code.
[[noreturn]] void stopRun(int code);

// Fatal failure with a catalogue message that names a file.
[[noreturn]] void reportFatal(int n, int unit, std::string_view path);
// The same, preceded by the line "forrtl: " + the operating system's text for osError.
[[noreturn]] void reportFatal(int n, int unit, std::string_view path, int osError);
// Fatal failure with a message that names no file (161, 696).
[[noreturn]] void reportFatal(int n);

// Error of an elementary math function: code 6201 DOMAIN, 6202 SING, 6203 OVERFLOW.
[[noreturn]] void reportMathError(int code, std::string_view function);

// Message 161: an array index outside its declared range.
[[noreturn]] void boundsExceeded();

// Where diagnostics go: standard error, unless a caller that runs a program
// in-process (the companion tool, a test) takes them. An empty sink restores
// standard error.
using DiagnosticSink = std::function<void(std::string_view)>;
void setDiagnosticSink(DiagnosticSink sink);

// Names the routine that is active while the scope lives, for the traceback.
class RoutineScope {
 public:
  explicit RoutineScope(const char* name);
  ~RoutineScope();
  RoutineScope(const RoutineScope&) = delete;
  RoutineScope& operator=(const RoutineScope&) = delete;
};

}  // namespace textio
