// Shared pieces of the fuzz targets: a private working directory, whole-file
// reads and writes, and the check that a run ended in one of its expected ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace fuzzharness {

// Moves the process into a fresh private temporary directory, once.
void enterPrivateDirectory();

void writeWholeFile(const char* name, const uint8_t* data, size_t size);
// The file's bytes; empty when it does not exist.
std::string readWholeFile(const char* name);

// Puts a file holding the bytes onto standard input (fd 0), from its start.
void useAsStandardInput(const uint8_t* data, size_t size);

// Aborts (a finding) unless status is one of the allowed ends: plain statuses
// (0, 1, 3) as they are, fatal ends by their message number.
void requireEnd(int status, std::initializer_list<int> plain, std::initializer_list<int> messages);

// Aborts unless text is a whole number of records of exactly `width`
// characters each, every one ended by CR LF; `emptyRecord` is the one record
// a statement without values writes, accepted as the whole file.
void requireWholeRecords(const std::string& text, size_t width, const std::string& emptyRecord,
                         const char* file);

// Aborts with a message: something a run must never do.
[[noreturn]] void finding(const std::string& what);

}  // namespace fuzzharness
