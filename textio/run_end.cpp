/*
 * Ends a run by writing a diagnostic, dealing with the connected files and throwing RunEnd with
 * the exit status. Fatal reports build their text and pass through endFatal, which adds the
 * traceback kept by the RoutineScope objects; the stopRun functions print at most a code and close
 * the files.
 */
#include "run_end.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "connection.h"

namespace textio {
namespace {

// Routines active now, outermost first. Deeper nesting than this is not
// named in the traceback, but still counted so that scopes pair up.
constexpr int kMaxDepth = 64;
// Holds the pointers only, so a name must live as long as its scope; string literals do.
const char* activeRoutines[kMaxDepth];
int depth = 0;

DiagnosticSink& diagnosticSink() {
  static DiagnosticSink sink;
  return sink;
}

const char* catalogueText(int n) {
  switch (n) {
    case 9:
      return "permission to access file denied";
    case 22:
      return "input record too long";
    case 24:
      return "end-of-file during read";
    case 29:
      return "file not found";
    case 30:
      return "open failure";
    case 38:
      return "error during write";
    case 39:
      return "error during read";
    case 42:
      return "no such device";
    case 43:
      return "file name specification error";
    case 59:
      return "list-directed I/O syntax error";
    case 64:
      return "input conversion error";
    case 161:
      return "Program Exception - array bounds exceeded";
    case 696:
      return "Real zero raised to negative power";
    default:
      return "unknown error";
  }
}

void appendTraceback(std::string& text) {
  text += "Traceback, innermost first:\r\n";
  // At depth 70 this starts at index 63, so the six innermost routines are left out.
  for (int i = (depth < kMaxDepth ? depth : kMaxDepth) - 1; i >= 0; --i) {
    text += "  ";
    text += activeRoutines[i];
    text += "\r\n";
  }
}

void writeStandardError(const std::string& text) {
  if (diagnosticSink()) {
    diagnosticSink()(text);
    return;
  }
  size_t done = 0;
  while (done < text.size()) {
    // write may accept only part of the text, so the loop continues from what was taken.
    ssize_t n = ::write(2, text.data() + done, text.size() - done);
    if (n <= 0) return;  // nowhere left to report to
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void endFatal(std::string text, int status) {
  // The traceback has to be added before the throw, because unwinding destroys the scopes and
  // lowers depth. That same unwinding lets a caller that catches RunEnd start another run with a
  // matching depth.
  appendTraceback(text);
  writeStandardError(text);
  abandonAllFiles();
  throw RunEnd{status};
}

std::string severeLine(int n) { return "forrtl: severe (" + std::to_string(n) + "): " + catalogueText(n); }

}  // namespace

RoutineScope::RoutineScope(const char* name) {
  if (depth < kMaxDepth) activeRoutines[depth] = name;
  ++depth;
}
RoutineScope::~RoutineScope() { --depth; }

void setDiagnosticSink(DiagnosticSink sink) { diagnosticSink() = std::move(sink); }

void stopRun() {
  closeAllFiles();
  throw RunEnd{0};
}

void stopRun(int code) {
  writeStandardError(std::to_string(code) + "\r\n");
  closeAllFiles();
  throw RunEnd{code};
}

// Message 24 on unit 5 gives "forrtl: severe (24): end-of-file during read, unit 5, file " and the
// path; the status is 0xC0000018, negative as an int.
void reportFatal(int n, int unit, std::string_view path) {
  std::string text = severeLine(n) + ", unit " + std::to_string(unit) + ", file ";
  text += path;
  text += "\r\n";
  endFatal(std::move(text), fatalStatus(n));
}

void reportFatal(int n, int unit, std::string_view path, int osError) {
  std::string text = std::string("forrtl: ") + std::strerror(osError) + "\r\n";
  text += severeLine(n) + ", unit " + std::to_string(unit) + ", file ";
  text += path;
  text += "\r\n";
  endFatal(std::move(text), fatalStatus(n));
}

void reportFatal(int n) { endFatal(severeLine(n) + "\r\n", fatalStatus(n)); }

void reportMathError(int code, std::string_view function) {
  // A code other than 6201, 6202 or 6203 is labelled TLOSS. The exit status is 3 for each of them,
  // not one derived from the code.
  const char* kind = code == 6201 ? "DOMAIN" : code == 6202 ? "SING" : code == 6203 ? "OVERFLOW" : "TLOSS";
  std::string text = "\r\nrun-time error M" + std::to_string(code) + ": MATH\r\n- ";
  text += function;
  text += ": ";
  text += kind;
  text += " error\r\n";
  endFatal(std::move(text), 3);
}

void boundsExceeded() { reportFatal(161); }

}  // namespace textio
