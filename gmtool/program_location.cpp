#include "gmtool/program_location.h"

#include <errno.h>  // program_invocation_name (GNU): argv[0] as the program was started
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "gmtool/command.h"

namespace gmtool {

namespace fs = std::filesystem;

namespace {

// The file a shell runs for `name`: the first executable in the folders of
// searchPath, an empty entry meaning the current folder (POSIX, XCU 8.3).
std::optional<fs::path> findOnSearchPath(const std::string& name, std::string_view searchPath) {
  for (size_t start = 0; start <= searchPath.size();) {
    const size_t end = std::min(searchPath.find(':', start), searchPath.size());
    const std::string_view folder = searchPath.substr(start, end - start);
    const fs::path file = fs::path(folder.empty() ? "." : std::string(folder)) / name;
    if (isExecutableFile(file)) return file;
    start = end + 1;
  }
  return std::nullopt;
}

// The path gmtool was started by, made absolute, when it leads to executable.
std::optional<fs::path> startedPath(const std::string& startedAs, const std::string& searchPath,
                                    const fs::path& executable) {
  if (startedAs.empty()) return std::nullopt;
  const std::optional<fs::path> found = startedAs.find('/') == std::string::npos
                                            ? findOnSearchPath(startedAs, searchPath)
                                            : std::optional<fs::path>(startedAs);
  if (!found) return std::nullopt;
  std::error_code error;
  const fs::path absolute = fs::absolute(*found, error);
  if (error || !fs::equivalent(absolute, executable, error) || error) return std::nullopt;
  return absolute;
}

}  // namespace

bool isExecutableFile(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(file, error) && access(file.c_str(), X_OK) == 0;
}

std::vector<fs::path> besideFolders(const std::string& startedAs, const std::string& searchPath,
                                    const fs::path& executable) {
  std::vector<fs::path> folders;
  if (const std::optional<fs::path> started = startedPath(startedAs, searchPath, executable))
    folders.push_back(started->parent_path());
  const fs::path own = executable.parent_path();
  std::error_code error;
  if (folders.empty() || !fs::equivalent(folders.front(), own, error)) folders.push_back(own);
  return folders;
}

GmtoolLocation thisGmtool() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) throw CommandError("cannot find gmtool's own path: " + error.message());
  const char* searchPath = std::getenv("PATH");
  return {executable, besideFolders(program_invocation_name ? program_invocation_name : "",
                                    searchPath ? searchPath : "", executable)};
}

}  // namespace gmtool
