// Where gmtool finds the programs installed with it (groundsim for `suite`).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace gmtool {

// gmtool as it runs: the executable itself (the file every link resolves to)
// and the folders that may hold the programs installed beside it, in order.
struct GmtoolLocation {
  std::filesystem::path executable;
  std::vector<std::filesystem::path> folders;
};

// A regular file (after links) that this process may execute.
bool isExecutableFile(const std::filesystem::path& file);

// The folders to look in: first the folder of the path gmtool was started by
// (a symlink's own folder; a bare name is looked up on searchPath as a shell
// does), then the folder of `executable`. The started-by path counts only
// when it leads to `executable`, so a renamed argv[0] cannot send the search
// elsewhere.
std::vector<std::filesystem::path> besideFolders(const std::string& startedAs, const std::string& searchPath,
                                                 const std::filesystem::path& executable);

// This process: /proc/self/exe, argv[0] and $PATH. Throws CommandError when
// the executable's own path cannot be read.
GmtoolLocation thisGmtool();

}  // namespace gmtool
