#include "tests/support/in_process.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/run_end.h"
#include "textio/connection.h"

namespace testsupport {

std::string InProcessEnd::firstStderrLine() const {
  size_t end = stderrText.find("\r\n");
  return stderrText.substr(0, end);
}

InProcessEnd runInProcess(const std::function<void()>& body) {
  // Standard error goes to a temporary file while the body runs.
  std::FILE* capture = std::tmpfile();
  int saved = ::dup(2);
  ::dup2(::fileno(capture), 2);
  InProcessEnd result;
  try {
    body();
  } catch (const runtime::RunEnd& end) {
    result.ended = true;
    result.status = end.status;
  }
  ::dup2(saved, 2);
  ::close(saved);
  std::rewind(capture);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, capture)) > 0) result.stderrText.append(buffer, n);
  std::fclose(capture);
  if (!result.ended) textio::abandonAllFiles();
  return result;
}

}  // namespace testsupport
