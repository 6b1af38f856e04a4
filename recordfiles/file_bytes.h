// A whole input file as bytes, for readers that split it into lines.
#pragma once

#include <filesystem>
#include <string>

namespace recordfiles {

// Throws InputError naming the file when it is missing, a directory, or unreadable.
std::string readFileBytes(const std::filesystem::path& file);

}  // namespace recordfiles
