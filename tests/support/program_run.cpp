#include "tests/support/program_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {
namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  path_ =
      fs::temp_directory_path() / ("gm-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << bytes;
}

std::optional<std::string> ScratchDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ProgramRun::firstStderrLine() const {
  size_t end = stderrText.find("\r\n");
  return stderrText.substr(0, end);
}

ProgramRun runProgram(const std::string& exe, const ScratchDir& dir, const std::string& stdinBytes) {
  const ScratchDir io;
  const fs::path in = io.path() / "stdin";
  std::ofstream(in, std::ios::binary) << stdinBytes;
  return runWithFaults(exe, dir.path(), in, {});
}

ProgramRun runWithFaults(const std::string& exe, const fs::path& dir, const fs::path& stdinPath,
                         const Faults& faults) {
  const ScratchDir io;
  const fs::path err = io.path() / "stderr";
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int inFd = ::open(stdinPath.c_str(), O_RDONLY);
    int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (inFd < 0 || errFd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    if (faults.removeDirectory && ::rmdir(dir.c_str()) != 0) ::_exit(127);
    for (const auto& [name, value] : faults.environment)
      if (::setenv(name.c_str(), value.c_str(), 1) != 0) ::_exit(127);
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

ProgramRun runInRemovedDirectory(const std::string& exe) {
  const ScratchDir parent;
  const fs::path gone = parent.path() / "gone";
  fs::create_directory(gone);
  Faults faults;
  faults.removeDirectory = true;
  ProgramRun run = runWithFaults(exe, gone, "/dev/null", faults);
  EXPECT_FALSE(fs::exists(gone)) << "the run's directory was not removed";
  return run;
}

std::string firstLines(const std::string& text, int count) {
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

std::string readSourceFile(const std::string& relativeToProject) {
  std::ifstream in(fs::path(PROJECT_SOURCE_DIR) / relativeToProject, std::ios::binary);
  if (!in) throw std::runtime_error("missing source file " + relativeToProject);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testsupport
