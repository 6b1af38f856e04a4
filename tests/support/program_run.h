// Runs a built program in a fresh scratch directory and collects what it left:
// exit status, standard error and the bytes of named files.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  int status = -1;  // exit status (low 8 bits), or -1 if killed by a signal
  std::string stderrText;
  std::string firstStderrLine() const;  // without its CR LF
};

// Runs exe with dir as current directory and stdinBytes as standard input.
ProgramRun runProgram(const std::string& exe, const ScratchDir& dir, const std::string& stdinBytes = "");

// Faults of a program's surroundings injected before it starts.
struct Faults {
  rlim_t fileSizeLimit = RLIM_INFINITY;      // bytes any one file may hold (writes beyond fail with EFBIG)
  rlim_t addressSpaceLimit = RLIM_INFINITY;  // an allocation beyond fails; not under AddressSanitizer
  bool removeDirectory = false;              // the run's directory is gone when the program starts
  // Variables set in the program's environment, such as MALLOC_PERTURB_.
  std::vector<std::pair<std::string, std::string>> environment;
};

// Runs exe in dir with standard input read from stdinPath (any path the
// program can open, a directory included) under the given faults. Standard
// input and standard error are files outside the run's directory.
ProgramRun runWithFaults(const std::string& exe, const std::filesystem::path& dir,
                         const std::filesystem::path& stdinPath, const Faults& faults);

// Runs exe (standard input empty) in a directory that is removed just before
// the program starts, and checks that it is gone afterwards.
ProgramRun runInRemovedDirectory(const std::string& exe);

// The first `count` lines of a run's standard error, each without its CR LF,
// joined by LF.
std::string firstLines(const std::string& text, int count);

// Whether this build runs under AddressSanitizer, whose shadow memory cannot
// be mapped under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Reads a file of the source tree (examples, expected outputs).
std::string readSourceFile(const std::string& relativeToProject);

}  // namespace testsupport
