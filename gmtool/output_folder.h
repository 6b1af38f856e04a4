// The folder a command writes its results to (report, refine, export), under
// one rule: the command owns the folder and replaces it whole. It is filled
// under a temporary name beside it and put in place of the old one only when
// complete, so it holds one whole result: the new one, or the previous one
// after a failure. Replacing removes the old folder first, so the command
// replaces only a folder it could have written itself, one holding nothing
// but regular files of the names it writes; and never its own input.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recordfiles/atomic_write.h"

namespace gmtool {

// What a command's output folder holds.
struct OutputKind {
  std::string what;                                   // for messages: "a report", "an export"
  std::function<bool(std::string_view name)> writes;  // a file name the command writes
};

class OutputFolder {
 public:
  // Throws CommandError, before any work is done, when out may not be
  // replaced: it is not a folder, it holds anything but files of `kind`, or
  // it is, or contains, `input` (the folder or file the command reads).
  OutputFolder(std::filesystem::path out, std::filesystem::path input, OutputKind kind);
  // The same for a command that reads several files.
  OutputFolder(std::filesystem::path out, std::vector<std::filesystem::path> inputs, OutputKind kind);

  const std::filesystem::path& path() const { return out_; }

  // Stages the file `name` (one the kind writes); returns where it lies
  // until commit(). Throws InputError when it cannot be written.
  std::filesystem::path write(const std::string& name, std::string_view bytes);

  // Checks the rule again and puts the staged files in place of the folder.
  void commit();

 private:
  void requireReplaceable() const;

  std::filesystem::path out_;
  std::vector<std::filesystem::path> inputs_;
  OutputKind kind_;
  std::unique_ptr<recordfiles::StagedDirectory> staged_;  // made by the first write
};

}  // namespace gmtool
