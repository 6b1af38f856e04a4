#include "deckinspection/captured_run.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "recordfiles/input_error.h"
#include "runtime/run_end.h"

namespace deckinspection {
namespace {

constexpr const char* kTracebackStart = "Traceback";

std::string trimmedLine(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

}  // namespace

void requireReadableFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) throw recordfiles::InputError(file.string() + ": no such file");
  if (std::filesystem::is_directory(file, error))
    throw recordfiles::InputError(file.string() + ": is a directory");
  std::ifstream probe(file, std::ios::binary);
  if (!probe) throw recordfiles::InputError(file.string() + ": " + std::strerror(errno));
}

CapturedDiagnostics::CapturedDiagnostics() {
  runtime::setDiagnosticSink([this](std::string_view text) { text_ += text; });
}

CapturedDiagnostics::~CapturedDiagnostics() { runtime::setDiagnosticSink({}); }

std::string CapturedDiagnostics::firstLine() const {
  std::istringstream lines(text_);
  for (std::string line; std::getline(lines, line);)
    if (std::string t = trimmedLine(line); !t.empty()) return t;
  return {};
}

std::string CapturedDiagnostics::mathLine() const {
  std::istringstream lines(text_);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("- ", 0) == 0) return trimmedLine(line.substr(2));
  return {};
}

std::string CapturedDiagnostics::innermostRoutine() const {
  std::istringstream lines(text_);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(kTracebackStart, 0) != 0) continue;
    if (std::getline(lines, line)) return trimmedLine(line);
  }
  return {};
}

}  // namespace deckinspection
