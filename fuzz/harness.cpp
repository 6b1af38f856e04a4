#include "harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/run_end.h"

namespace fuzzharness {
namespace {

void writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) finding("harness: cannot write its scratch file");
    data += n;
    size -= static_cast<size_t>(n);
  }
}

std::string& privateDirectory() {
  static std::string path;
  return path;
}

// The private directory goes when the fuzzer exits normally; after a finding
// it stays for inspection.
void removePrivateDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(privateDirectory(), ignored);
}

}  // namespace

void finding(const std::string& what) {
  std::fprintf(stderr, "\n*** %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

void enterPrivateDirectory() {
  if (!privateDirectory().empty()) return;
  std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  std::string pattern = base + "/gm-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0)
    finding("harness: no private directory");
  privateDirectory() = pattern;
  std::atexit(removePrivateDirectory);
}

void writeWholeFile(const char* name, const uint8_t* data, size_t size) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) finding(std::string("harness: cannot create ") + name);
  writeAll(fd, data, size);
  ::close(fd);
}

std::string readWholeFile(const char* name) {
  std::string text;
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

void useAsStandardInput(const uint8_t* data, size_t size) {
  writeWholeFile("stdin", data, size);
  int fd = ::open("stdin", O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::dup2(fd, 0) != 0) finding("harness: cannot connect standard input");
  ::close(fd);
}

void requireEnd(int status, std::initializer_list<int> plain, std::initializer_list<int> messages) {
  for (int s : plain)
    if (status == s) return;
  for (int n : messages)
    if (status == runtime::fatalStatus(static_cast<runtime::Message>(n))) return;
  char text[64];
  std::snprintf(text, sizeof text, "unexpected end of the run: status 0x%X", static_cast<unsigned>(status));
  finding(text);
}

void requireWholeRecords(const std::string& text, size_t width, const std::string& emptyRecord,
                         const char* file) {
  if (text == emptyRecord) return;
  const size_t record = width + 2;
  if (text.size() % record != 0) finding(std::string(file) + ": not a whole number of records");
  for (size_t at = 0; at < text.size(); at += record) {
    if (text[at + width] != '\r' || text[at + width + 1] != '\n')
      finding(std::string(file) + ": record not ended by CR LF");
    for (size_t k = at; k < at + width; ++k)
      if (text[k] == '\r' || text[k] == '\n') finding(std::string(file) + ": line end inside a record");
  }
}

}  // namespace fuzzharness
