// What running groundsim's code in-process needs around it: a deck that
// exists and can be read (groundsim would create a missing one), and its
// diagnostics taken instead of printed.
#pragma once

#include <filesystem>
#include <string>

namespace deckinspection {

// Throws recordfiles::InputError for a file that does not exist, is a directory or
// cannot be read, with the system's reason.
void requireReadableFile(const std::filesystem::path& file);

// Takes groundsim's diagnostics while it lives.
class CapturedDiagnostics {
 public:
  CapturedDiagnostics();
  ~CapturedDiagnostics();
  CapturedDiagnostics(const CapturedDiagnostics&) = delete;
  CapturedDiagnostics& operator=(const CapturedDiagnostics&) = delete;

  const std::string& text() const { return text_; }
  // The first line that says something, without its CR LF.
  std::string firstLine() const;
  // The line that starts with "- " after a math error ("- sqrt: DOMAIN error"), without the dash.
  std::string mathLine() const;
  // The innermost routine of the traceback, or "" when there is none.
  std::string innermostRoutine() const;

 private:
  std::string text_;
};

}  // namespace deckinspection
