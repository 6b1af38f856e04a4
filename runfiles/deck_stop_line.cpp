#include "runfiles/deck_stop_line.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "runfiles/file_bytes.h"
#include "runfiles/input_error.h"

namespace runfiles {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary directory, removed with
// its contents at the end.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string name = (fs::temp_directory_path() / "gmtool-deck.XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw InputError(name + ": cannot create a temporary folder");
    path_ = name;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Offsets just past the end of each line (a last line without LF included).
std::vector<size_t> lineEnds(const std::string& bytes) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') ends.push_back(i + 1);
  if (!bytes.empty() && bytes.back() != '\n') ends.push_back(bytes.size());
  return ends;
}

}  // namespace

DeckStop deckStopLine(const fs::path& data, const std::string& whole, const DeckEnding& ending) {
  const std::string bytes = readFileBytes(data);
  const std::vector<size_t> ends = lineEnds(bytes);
  TemporaryFolder folder;
  const fs::path prefix = folder.path() / data.filename();
  const auto endsAsWhole = [&](size_t lines) {
    std::ofstream(prefix, std::ios::binary | std::ios::trunc)
        << bytes.substr(0, lines == 0 ? 0 : ends[lines - 1]);
    return ending(prefix) == whole;
  };
  if (endsAsWhole(0)) return {static_cast<int>(ends.size()) + 1, true};
  // Invariant: the first `lo` lines end otherwise, the first `hi` lines as the whole.
  size_t lo = 0, hi = ends.size();
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    (endsAsWhole(mid) ? hi : lo) = mid;
  }
  return {static_cast<int>(hi), false};
}

}  // namespace runfiles
