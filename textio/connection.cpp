#include "textio/connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <new>

#include "runtime/run_end.h"

namespace textio {
namespace {

using runtime::Message;
using runtime::reportFatal;

constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kWriteChunk = 64 * 1024;
constexpr int kStandardInputUnit = -4;

// Every open connection of the calling thread's run: a run lives on one
// thread, so runs on different threads keep apart. A list keeps references
// stable. The run ends learn how to close them when the first one is made.
std::list<Connection>& connections() {
  thread_local std::list<Connection> all;
  static const bool registered = [] {
    runtime::setFileClosers({closeAllFiles, abandonAllFiles});
    return true;
  }();
  (void)registered;
  return all;
}

// Message for a name that the system could not open, by the system's reason.
Message openFailureMessage(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Message::fileNotFound;  // ENOTDIR: a directory of the path is a file
    case EACCES:
    case EPERM:
    case EROFS:
      return Message::accessDenied;
    case ENAMETOOLONG:
    case EINVAL:
      return Message::badFileName;
    case ENODEV:
    case ENXIO:
      return Message::noSuchDevice;
    default:
      return Message::openFailure;
  }
}

bool accessRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

int openWithFallbacks(const char* name, OpenMode mode) {
  constexpr int kCreate = 0666;
  if (mode == OpenMode::replace) return ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kCreate);
  int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, kCreate);
  if (fd >= 0 || !accessRefused(errno)) return fd;
  fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd >= 0 || !accessRefused(errno)) return fd;
  return ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, kCreate);
}

// Hands the pending output to the system; returns 0 or the system's error.
int flushOutput(Connection& file) {
  size_t done = 0;
  while (done < file.out.size()) {
    ssize_t n = ::write(file.fd, file.out.data() + done, file.out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      file.out.erase(0, done);
      return error;
    }
    done += static_cast<size_t>(n);
  }
  file.out.clear();
  return 0;
}

// Reads more input; false at end of file.
bool fillInput(Connection& file) {
  if (file.inExhausted) return false;
  if (file.in.size() < kReadChunk) file.in.resize(kReadChunk);
  for (;;) {
    ssize_t n = ::read(file.fd, file.in.data(), file.in.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reportFatal(Message::readError, file.unit, file.path, errno);
    file.inPos = 0;
    file.inEnd = static_cast<size_t>(n);
    if (n == 0) file.inExhausted = true;
    return n > 0;
  }
}

}  // namespace

std::string fullPath(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  std::string dir;
  for (size_t size = 256;; size *= 2) {
    dir.resize(size);
    if (::getcwd(dir.data(), size) != nullptr) {
      dir.resize(std::strlen(dir.c_str()));
      break;
    }
    if (errno != ERANGE) return std::string(name);  // no directory to show
  }
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + std::string(name);
}

Connection& openFile(int unit, std::string_view name, OpenMode mode) {
  std::string path = fullPath(name);
  std::string local(name);
  int fd = openWithFallbacks(local.c_str(), mode);
  if (fd < 0) {
    int error = errno;
    Message message = openFailureMessage(error);
    if (message == Message::openFailure) reportFatal(message, unit, path, error);
    reportFatal(message, unit, path);
  }
  Connection& file = connections().emplace_back();
  file.unit = unit;
  file.path = std::move(path);
  file.fd = fd;
  return file;
}

Connection& standardInput() {
  for (Connection& file : connections())
    if (file.unit == kStandardInputUnit) return file;
  Connection& file = connections().emplace_back();
  file.unit = kStandardInputUnit;
  file.path = "CONIN$";
  file.fd = 0;
  file.ownsFd = false;
  file.consoleEof = ::isatty(0) == 1;
  return file;
}

bool readRecord(Connection& file, std::string& record) {
  record.clear();
  if (file.inPos == file.inEnd && !fillInput(file)) return false;
  try {
    for (;;) {
      const char* start = file.in.data() + file.inPos;
      size_t available = file.inEnd - file.inPos;
      const void* lf = std::memchr(start, '\n', available);
      if (lf != nullptr) {
        size_t length = static_cast<size_t>(static_cast<const char*>(lf) - start);
        record.append(start, length);
        file.inPos += length + 1;
        if (!record.empty() && record.back() == '\r') record.pop_back();
        break;
      }
      record.append(start, available);
      file.inPos = file.inEnd;
      if (!fillInput(file)) break;  // a last line without a line feed
    }
  } catch (const std::bad_alloc&) {
    reportFatal(Message::recordTooLong, file.unit, file.path);
  }
  if (file.consoleEof && record == "\x1a") return false;
  return true;
}

void writeRecord(Connection& file, std::string_view record) {
  file.out.append(record);
  file.out.append("\r\n");
  if (file.out.size() >= kWriteChunk) flushRecords(file);
}

void flushRecords(Connection& file) {
  if (int error = flushOutput(file)) reportFatal(Message::writeError, file.unit, file.path, error);
}

void closeAllFiles() {
  auto& all = connections();
  while (!all.empty()) {
    Connection& file = all.front();
    int error = flushOutput(file);
    if (file.ownsFd && ::close(file.fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
      int unit = file.unit;
      std::string path = file.path;
      all.pop_front();
      reportFatal(Message::writeError, unit, path, error);
    }
    all.pop_front();
  }
}

void abandonAllFiles() {
  auto& all = connections();
  for (Connection& file : all) {
    flushOutput(file);
    if (file.ownsFd) ::close(file.fd);
  }
  all.clear();
}

}  // namespace textio
