// Runs a built program under an injected fault of its surroundings: a file
// size limit (writes beyond it fail with EFBIG), an address-space limit (an
// allocation fails), or a current directory removed before the program starts.
// Standard input and standard error are files outside the run's directory.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/program_run.h"

namespace testsupport {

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

struct Faults {
  rlim_t fileSizeLimit = RLIM_INFINITY;  // bytes any one file may hold
  rlim_t addressSpaceLimit = RLIM_INFINITY;  // not under AddressSanitizer
  bool removeDirectory = false;  // the run's directory is gone when the program starts
};

// The first `count` lines of a run's standard error, each without its CR LF.
inline std::string firstLines(const std::string& text, int count) {
  std::string lines;
  size_t start = 0;
  for (int i = 0; i < count && start <= text.size(); ++i) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (i > 0) lines += '\n';
    lines += text.substr(start, end - start);
    start = end + 2;
  }
  return lines;
}

// Runs exe in dir with standard input read from stdinPath (any path the
// program can open, a directory included).
inline ProgramRun runWithFaults(const std::string& exe, const std::filesystem::path& dir,
                                const std::filesystem::path& stdinPath, const Faults& faults) {
  const ScratchDir io;
  const std::filesystem::path err = io.path() / "stderr";
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int inFd = ::open(stdinPath.c_str(), O_RDONLY);
    int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (inFd < 0 || errFd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    if (faults.removeDirectory && ::rmdir(dir.c_str()) != 0) ::_exit(127);
    // A write past the size limit then fails with EFBIG instead of killing the process.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{faults.fileSizeLimit, faults.fileSizeLimit};
    const rlimit space{faults.addressSpaceLimit, faults.addressSpaceLimit};
    if (faults.fileSizeLimit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(127);
    if (faults.addressSpaceLimit != RLIM_INFINITY && ::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(127);
    ::dup2(inFd, 0);
    ::dup2(errFd, 2);
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ProgramRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  std::ifstream errIn(err, std::ios::binary);
  std::ostringstream text;
  text << errIn.rdbuf();
  run.stderrText = text.str();
  return run;
}

}  // namespace testsupport
