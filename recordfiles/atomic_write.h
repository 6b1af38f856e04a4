// Results that appear whole or not at all: written under a temporary name in
// the target's own directory (so the rename stays on one file system) and
// renamed into place only when complete.
#pragma once

#include <filesystem>
#include <string_view>

namespace recordfiles {

// Replaces target with bytes; on any failure target is left as it was and
// InputError names the file and the system's reason.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// A directory filled under a temporary name beside its target; commit()
// replaces the target with it. Removed with its contents if never committed.
class StagedDirectory {
 public:
  explicit StagedDirectory(std::filesystem::path target);
  ~StagedDirectory();
  StagedDirectory(const StagedDirectory&) = delete;
  StagedDirectory& operator=(const StagedDirectory&) = delete;

  const std::filesystem::path& path() const { return staging_; }
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path staging_;
  bool committed_ = false;
};

}  // namespace recordfiles
