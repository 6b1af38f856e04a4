#include "recordfiles/file_bytes.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "recordfiles/input_error.h"

namespace recordfiles {

std::string readFileBytes(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) throw InputError(file.string() + ": is a directory");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError(file.string() + ": " + std::strerror(errno));
  // Straight into the result at its known size, then whatever follows (the
  // size of a pipe is not known): a stream copy through a string buffer cost a
  // tenth of a large report's time.
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  std::string bytes(error ? 0 : static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  std::array<char, 65536> block;
  while (in.read(block.data(), block.size()) || in.gcount() > 0)
    bytes.append(block.data(), static_cast<size_t>(in.gcount()));
  if (in.bad()) throw InputError(file.string() + ": read failed");
  return bytes;
}

}  // namespace recordfiles
