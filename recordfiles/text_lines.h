// Text files read line by line: the lines with their numbers, the fields of a
// line, and the "file:line: " that starts a message about one of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace recordfiles {

struct TextLine {
  std::string_view text;  // without its LF or CR LF
  size_t number;          // from 1
};

// Lines ended by LF or CR LF; a last line without an end counts, the empty
// rest after a final line end does not.
std::vector<TextLine> splitLines(std::string_view bytes);

// "\r\n" when the first line ends so, else "\n": what a rewritten file keeps.
std::string_view lineEndOf(std::string_view bytes);

// The UTF-8 byte order mark that spreadsheets write at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// bytes without a leading byte order mark.
std::string_view withoutByteOrderMark(std::string_view bytes);

// The non-empty runs of text between any of the separator characters.
std::vector<std::string_view> splitFields(std::string_view text, std::string_view separators);

// text without blanks and tabs at either end: a view into text, empty at its end when all blank.
std::string_view trimmed(std::string_view text);

// ASCII letters of text in upper or lower case; other bytes as they are.
std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);

// "file:line: ", the start of a message about that line.
std::string lineWhere(const std::string& file, size_t line);

}  // namespace recordfiles
