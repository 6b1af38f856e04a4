#include "runtime/run_end.h"

#include <atomic>

namespace runtime {
namespace {

// Registered once by the file layer, read by runs on any thread.
std::atomic<void (*)()> closeAll{nullptr};
std::atomic<void (*)()> abandonAll{nullptr};

void closeAllFiles() {
  if (auto close = closeAll.load()) close();
}

void abandonAllFiles() {
  if (auto abandon = abandonAll.load()) abandon();
}

void report(const RunEnd& end) {
  if (EndReport r = currentRun().report) r(end);
}

// The routines the traceback names, innermost first.
std::vector<std::string> namedRoutines(const RunContext& run) {
  std::vector<std::string> names;
  for (int i = (run.depth < kMostNamedRoutines ? run.depth : kMostNamedRoutines) - 1; i >= 0; --i)
    names.emplace_back(run.routines[static_cast<size_t>(i)]);
  return names;
}

[[noreturn]] void endFatal(RunEnd end) {
  end.routines = namedRoutines(currentRun());
  report(end);
  abandonAllFiles();
  throw end;
}

RunEnd fatalEnd(Message m) {
  RunEnd end;
  end.kind = EndKind::fatal;
  end.status = fatalStatus(m);
  end.message = m;
  return end;
}

}  // namespace

void setFileClosers(FileClosers closers) {
  closeAll = closers.closeAll;
  abandonAll = closers.abandonAll;
}

// A stop is reported before the files are closed: a failing close reports its own end after it.
void stopRun() {
  const RunEnd end;
  report(end);
  closeAllFiles();
  throw end;
}

void stopRun(int code) {
  RunEnd end;
  end.kind = EndKind::codedStop;
  end.status = code;
  end.stopCode = code;
  report(end);
  closeAllFiles();
  throw end;
}

void reportFatal(Message m, int unit, std::string_view path) {
  RunEnd end = fatalEnd(m);
  end.file = NamedFile{unit, std::string(path)};
  endFatal(std::move(end));
}

void reportFatal(Message m, int unit, std::string_view path, int osError) {
  RunEnd end = fatalEnd(m);
  end.file = NamedFile{unit, std::string(path)};
  end.osError = osError;
  endFatal(std::move(end));
}

void reportFatal(Message m) { endFatal(fatalEnd(m)); }

void reportMathError(MathError e, std::string_view function) {
  RunEnd end;
  end.kind = EndKind::mathError;
  end.status = kMathErrorStatus;
  end.mathError = e;
  end.function = std::string(function);
  endFatal(std::move(end));
}

void boundsExceeded() { reportFatal(Message::arrayBounds); }

}  // namespace runtime
