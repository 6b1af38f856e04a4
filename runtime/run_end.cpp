#include "runtime/run_end.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace runtime {
namespace {

// Routines active now, outermost first. Deeper nesting than this is not
// named in the traceback, but still counted so that scopes pair up.
constexpr int kMaxDepth = 64;
const char* activeRoutines[kMaxDepth];
int depth = 0;

DiagnosticSink& diagnosticSink() {
  static DiagnosticSink sink;
  return sink;
}

FileClosers fileClosers;

void closeAllFiles() {
  if (fileClosers.closeAll != nullptr) fileClosers.closeAll();
}

void abandonAllFiles() {
  if (fileClosers.abandonAll != nullptr) fileClosers.abandonAll();
}

void appendTraceback(std::string& text) {
  text += "Traceback, innermost first:\r\n";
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
    ssize_t n = ::write(2, text.data() + done, text.size() - done);
    if (n <= 0) return;  // nowhere left to report to
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void endFatal(std::string text, int status) {
  appendTraceback(text);
  writeStandardError(text);
  abandonAllFiles();
  throw RunEnd{status};
}

std::string severeLine(Message m) {
  return "forrtl: severe (" + std::to_string(number(m)) + "): " + std::string(catalogueText(m));
}

}  // namespace

RoutineScope::RoutineScope(const char* name) {
  if (depth < kMaxDepth) activeRoutines[depth] = name;
  ++depth;
}
RoutineScope::~RoutineScope() { --depth; }

void setDiagnosticSink(DiagnosticSink sink) { diagnosticSink() = std::move(sink); }

void setFileClosers(FileClosers closers) { fileClosers = closers; }

void stopRun() {
  closeAllFiles();
  throw RunEnd{0};
}

void stopRun(int code) {
  writeStandardError(std::to_string(code) + "\r\n");
  closeAllFiles();
  throw RunEnd{code};
}

void reportFatal(Message n, int unit, std::string_view path) {
  std::string text = severeLine(n) + ", unit " + std::to_string(unit) + ", file ";
  text += path;
  text += "\r\n";
  endFatal(std::move(text), fatalStatus(n));
}

void reportFatal(Message n, int unit, std::string_view path, int osError) {
  std::string text = std::string("forrtl: ") + std::strerror(osError) + "\r\n";
  text += severeLine(n) + ", unit " + std::to_string(unit) + ", file ";
  text += path;
  text += "\r\n";
  endFatal(std::move(text), fatalStatus(n));
}

void reportFatal(Message n) { endFatal(severeLine(n) + "\r\n", fatalStatus(n)); }

void reportMathError(MathError e, std::string_view function) {
  std::string text = "\r\nrun-time error M" + std::to_string(number(e)) + ": MATH\r\n- ";
  text += function;
  text += ": ";
  text += catalogueText(e);
  text += " error\r\n";
  endFatal(std::move(text), kMathErrorStatus);
}

void boundsExceeded() { reportFatal(Message::arrayBounds); }

}  // namespace runtime
