// The catalogue of run ends: every fatal message and every math error a run
// can end with, by number, with the text its diagnostic shows.
//
// The switches below name every enumerator and have no default, so a message
// added without its text is a compiler warning (an error under GM_WERROR).
#pragma once

#include <string_view>

namespace runtime {

// Fatal messages, numbered as the run-time library numbers its severe errors.
enum class Message : int {
  accessDenied = 9,
  recordTooLong = 22,
  endOfFile = 24,
  fileNotFound = 29,
  openFailure = 30,
  writeError = 38,
  readError = 39,
  noSuchDevice = 42,
  badFileName = 43,
  listSyntaxError = 59,
  conversionError = 64,
  arrayBounds = 161,
  zeroToNegativePower = 696,
};

constexpr int number(Message m) { return static_cast<int>(m); }

constexpr std::string_view catalogueText(Message m) {
  switch (m) {
    case Message::accessDenied:
      return "permission to access file denied";
    case Message::recordTooLong:
      return "input record too long";
    case Message::endOfFile:
      return "end-of-file during read";
    case Message::fileNotFound:
      return "file not found";
    case Message::openFailure:
      return "open failure";
    case Message::writeError:
      return "error during write";
    case Message::readError:
      return "error during read";
    case Message::noSuchDevice:
      return "no such device";
    case Message::badFileName:
      return "file name specification error";
    case Message::listSyntaxError:
      return "list-directed I/O syntax error";
    case Message::conversionError:
      return "input conversion error";
    case Message::arrayBounds:
      return "Program Exception - array bounds exceeded";
    case Message::zeroToNegativePower:
      return "Real zero raised to negative power";
  }
  return "unknown error";
}

// Errors of the elementary math functions, shown as M<number>.
enum class MathError : int {
  domain = 6201,
  singularity = 6202,
  overflow = 6203,
  totalLoss = 6205,
};

constexpr int number(MathError e) { return static_cast<int>(e); }

constexpr std::string_view catalogueText(MathError e) {
  switch (e) {
    case MathError::domain:
      return "DOMAIN";
    case MathError::singularity:
      return "SING";
    case MathError::overflow:
      return "OVERFLOW";
    case MathError::totalLoss:
      return "TLOSS";
  }
  return "TLOSS";
}

// Exit status of a math error.
constexpr int kMathErrorStatus = 3;

}  // namespace runtime
