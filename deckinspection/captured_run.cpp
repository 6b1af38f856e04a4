#include "deckinspection/captured_run.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "recordfiles/input_error.h"

namespace deckinspection {

void requireReadableFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) throw recordfiles::InputError(file.string() + ": no such file");
  if (std::filesystem::is_directory(file, error))
    throw recordfiles::InputError(file.string() + ": is a directory");
  std::ifstream probe(file, std::ios::binary);
  if (!probe) throw recordfiles::InputError(file.string() + ": " + std::strerror(errno));
}

}  // namespace deckinspection
