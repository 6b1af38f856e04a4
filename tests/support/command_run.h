// Runs a command with arguments in a directory and collects its exit status,
// standard output and standard error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct CommandRun {
  int status = -1;  // exit status, or -1 if killed by a signal
  std::string stdoutText;
  std::string stderrText;
};

CommandRun runCommand(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                      const std::string& stdinBytes = "");

#ifdef GMTOOL_EXE
// gmtool with these arguments, in dir.
inline CommandRun runGmtool(std::vector<std::string> args, const std::filesystem::path& dir,
                            const std::string& stdinBytes = "") {
  args.insert(args.begin(), GMTOOL_EXE);
  return runCommand(args, dir, stdinBytes);
}
#endif

}  // namespace testsupport
