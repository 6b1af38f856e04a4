// File connections: every file of a run is opened once by the program's
// driver, stays open for the whole run, and is closed by whichever end the
// run takes. Each connection carries the unit number and full path shown in
// diagnostics.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace textio {

enum class OpenMode {
  openOrCreate,  // use an existing file or create an empty one; read and write
  replace,       // create or truncate to zero length; write
};

struct Connection {
  int unit = 0;
  std::string path;  // full path as shown in diagnostics
  int fd = -1;
  bool ownsFd = true;       // standard input is never closed by the program
  bool consoleEof = false;  // a console line of Ctrl-Z alone ends input
  // Input side: bytes read ahead from fd.
  std::vector<char> in;
  size_t inPos = 0;
  size_t inEnd = 0;
  bool inExhausted = false;
  // Output side: completed records not yet handed to the system.
  std::string out;
};

// Connects a file by name, resolved against the current directory. Fatal on failure.
Connection& openFile(int unit, std::string_view name, OpenMode mode);
// Standard input as unit -4, named CONIN$, connected at first use.
Connection& standardInput();

// Next record, without its line feed or the carriage return before it.
// False when no byte remains. A failing read of the system is Message::readError.
bool readRecord(Connection& file, std::string& record);

// Appends one record and its CR LF; records are handed to the system in
// pieces of 64 KiB. A failing write of the system is Message::writeError.
void writeRecord(Connection& file, std::string_view record);
// Hands every record appended so far to the system; a failing write is
// Message::writeError. Called at the end of each write statement, so that a failure is
// reported by the statement that meets it.
void flushRecords(Connection& file);

// Flushes and closes every connection; a failing write is Message::writeError.
void closeAllFiles();
// Flushes what it can and closes every connection without reporting anything;
// used on the way out of a run that has already failed.
void abandonAllFiles();

// Full path of a name in the current directory.
std::string fullPath(std::string_view name);

}  // namespace textio
