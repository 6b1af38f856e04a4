#include "runtime/diagnostic_text.h"

#include <unistd.h>

#include <cstring>

namespace runtime {
namespace {

constexpr const char* kLineEnd = "\r\n";

std::string systemLine(int osError) { return std::string("forrtl: ") + std::strerror(osError); }

std::string severeLine(const RunEnd& end) {
  std::string line = "forrtl: severe (" + std::to_string(number(end.message)) +
                     "): " + std::string(catalogueText(end.message));
  if (end.file) line += ", unit " + std::to_string(end.file->unit) + ", file " + end.file->path;
  return line;
}

std::string mathHeadLine(const RunEnd& end) {
  return "run-time error M" + std::to_string(number(end.mathError)) + ": MATH";
}

std::string traceback(const RunEnd& end) {
  std::string text = std::string("Traceback, innermost first:") + kLineEnd;
  for (const std::string& routine : end.routines) text += "  " + routine + kLineEnd;
  return text;
}

// What a terminal shows of a line: up to a line feed, without trailing blanks
// or carriage return, without leading blanks.
std::string asShown(std::string line) {
  if (const size_t lf = line.find('\n'); lf != std::string::npos) line.resize(lf);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

}  // namespace

std::string diagnosticText(const RunEnd& end) {
  switch (end.kind) {
    case EndKind::plainStop:
      return {};
    case EndKind::codedStop:
      return std::to_string(end.stopCode) + kLineEnd;
    case EndKind::fatal:
      return (end.osError ? systemLine(*end.osError) + kLineEnd : std::string()) + severeLine(end) +
             kLineEnd + traceback(end);
    case EndKind::mathError:
      return kLineEnd + mathHeadLine(end) + kLineEnd + "- " + mathErrorLine(end) + kLineEnd + traceback(end);
  }
  return {};
}

std::string headline(const RunEnd& end) {
  switch (end.kind) {
    case EndKind::plainStop:
      return {};
    case EndKind::codedStop:
      return std::to_string(end.stopCode);
    case EndKind::fatal:
      return asShown(end.osError ? systemLine(*end.osError) : severeLine(end));
    case EndKind::mathError:
      return mathHeadLine(end);
  }
  return {};
}

std::string mathErrorLine(const RunEnd& end) {
  return end.function + ": " + std::string(catalogueText(end.mathError)) + " error";
}

void printDiagnostic(const RunEnd& end) {
  const std::string text = diagnosticText(end);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(2, text.data() + done, text.size() - done);
    if (n <= 0) return;  // nowhere left to report to
    done += static_cast<size_t>(n);
  }
}

}  // namespace runtime
