// Runs a built program in a fresh scratch directory and collects what it left:
// exit status, standard error and the bytes of named files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// A scratch directory under the system's temporary folder, removed on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const;
  // The file's bytes, or nullopt when it does not exist.
  std::optional<std::string> read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

struct ProgramRun {
  int status = -1;      // exit status (low 8 bits), or -1 if killed by a signal
  std::string stderrText;
  std::string firstStderrLine() const;  // without its CR LF
};

// Runs exe with dir as current directory and stdinBytes as standard input.
ProgramRun runProgram(const std::string& exe, const ScratchDir& dir, const std::string& stdinBytes = "");

// Reads a file of the source tree (examples, expected outputs).
std::string readSourceFile(const std::string& relativeToProject);

}  // namespace testsupport
