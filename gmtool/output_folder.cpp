#include "gmtool/output_folder.h"

#include <stdexcept>

#include "gmtool/command.h"

namespace gmtool {
namespace {

namespace fs = std::filesystem;

// Whether `outer` is `inner` or one of the folders above it, both resolved
// (symbolic links, "." and "..") as far as they exist.
bool isOrContains(const fs::path& outer, const fs::path& inner) {
  std::error_code ignored;
  const fs::path o = fs::weakly_canonical(outer, ignored);
  for (fs::path p = fs::weakly_canonical(inner, ignored); !p.empty(); p = p.parent_path()) {
    if (p == o) return true;
    if (p == p.parent_path()) break;
  }
  return false;
}

}  // namespace

OutputFolder::OutputFolder(fs::path out, fs::path input, OutputKind kind)
    : OutputFolder(std::move(out), std::vector<fs::path>{std::move(input)}, std::move(kind)) {}

OutputFolder::OutputFolder(fs::path out, std::vector<fs::path> inputs, OutputKind kind)
    : out_(std::move(out)), inputs_(std::move(inputs)), kind_(std::move(kind)) {
  requireReplaceable();
}

void OutputFolder::requireReplaceable() const {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(out_, error);
  if (!fs::exists(status)) return;
  if (!fs::is_directory(status))
    throw CommandError(out_.string() + ": exists and is not " + kind_.what + " folder; not replaced");
  for (const fs::directory_entry& entry : fs::directory_iterator(out_, error)) {
    const std::string name = entry.path().filename().string();
    if (!fs::is_regular_file(entry.symlink_status()) || !kind_.writes(name))
      throw CommandError(out_.string() + ": holds " + name + ", which is not part of " + kind_.what +
                         "; not replaced");
  }
  if (error) throw CommandError(out_.string() + ": " + error.message());
  for (const fs::path& input : inputs_)
    if (isOrContains(out_, input))
      throw CommandError(out_.string() + ": the output folder may not be, or contain, " + input.string());
}

fs::path OutputFolder::write(const std::string& name, std::string_view bytes) {
  // A name the rule does not own would make the folder one the command
  // refuses to replace the next time.
  if (!kind_.writes(name)) throw std::logic_error(name + " is not part of " + kind_.what);
  if (!staged_) staged_ = std::make_unique<recordfiles::StagedDirectory>(out_);
  const fs::path file = staged_->path() / name;
  recordfiles::writeFileAtomically(file, bytes);
  return file;
}

void OutputFolder::commit() {
  if (!staged_) staged_ = std::make_unique<recordfiles::StagedDirectory>(out_);
  requireReplaceable();
  staged_->commit();
}

}  // namespace gmtool
