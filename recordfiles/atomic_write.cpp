#include "recordfiles/atomic_write.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "recordfiles/input_error.h"

namespace recordfiles {
namespace {

[[noreturn]] void fail(const std::filesystem::path& file, int error) {
  throw InputError(file.string() + ": " + std::strerror(error));
}

std::filesystem::path directoryOf(const std::filesystem::path& target) {
  const std::filesystem::path parent = target.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

// "<dir>/.<name>.XXXXXX", the template mkstemp and mkdtemp fill in.
// Appended piece by piece: g++ 12 at -O3 sees a false overlap (-Wrestrict)
// in prepending a literal to a temporary string.
std::string temporaryTemplate(const std::filesystem::path& target) {
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  return (directoryOf(target) / name).string();
}

// The process's file-creation mask (reading it means setting it back).
mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  std::string name = temporaryTemplate(target);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) fail(target, errno);
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const int error = errno;
  // mkstemp creates the file for its owner alone; results are ordinary files.
  ::fchmod(fd, 0666 & ~currentUmask());
  if (::close(fd) != 0 || !written) {
    ::unlink(name.c_str());
    fail(target, written ? errno : error);
  }
  if (::rename(name.c_str(), target.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(name.c_str());
    fail(target, renameError);
  }
}

StagedDirectory::StagedDirectory(std::filesystem::path target) : target_(std::move(target)) {
  std::string name = temporaryTemplate(target_);
  if (::mkdtemp(name.data()) == nullptr) fail(target_, errno);
  staging_ = name;
}

StagedDirectory::~StagedDirectory() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove_all(staging_, ignored);
}

void StagedDirectory::commit() {
  std::error_code error;
  // mkdtemp creates the directory for its owner alone; results are ordinary.
  ::chmod(staging_.c_str(), 0777 & ~currentUmask());
  std::filesystem::remove_all(target_, error);
  if (error) throw InputError(target_.string() + ": " + error.message());
  std::filesystem::rename(staging_, target_, error);
  if (error) throw InputError(target_.string() + ": " + error.message());
  committed_ = true;
}

}  // namespace recordfiles
