// Reads free-form (list-directed) real values from standard input: values
// separated by blanks, tabs, commas or line ends, with nulls, r*c repeats and
// a slash that ends the statement. Failures: end of input (endOfFile), a
// malformed token (listSyntaxError), conversion (conversionError), all on
// unit -4 (CONIN$).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/messages.h"
#include "textio/connection.h"

namespace textio {

class FreeFormReader {
 public:
  // Normally standardInput(); any input connection serves.
  explicit FreeFormReader(Connection& source) : source_(&source) {}

  void beginStatement();
  void transfer(double& item);
  void endStatement();

 private:
  // Moves to the next value token, a null or a slash, reading lines as needed.
  // False when a null was met (the item stays as it is).
  bool nextValue(double& value);
  std::string_view takeToken();
  // A value token or an r*c / r* token; false for a null.
  bool readToken(std::string_view token, double& value);
  double convertValue(std::string_view token) const;
  void nextLine();
  [[noreturn]] void fail(runtime::Message message) const;

  Connection* source_;
  std::string line_;
  size_t pos_ = 0;
  // Copies still owed by an r*c or r* token.
  int64_t pendingRepeat_ = 0;
  bool pendingIsNull_ = false;
  double pendingValue_ = 0.0;
  bool afterValue_ = false;  // a comma now is a separator, not a null
  bool slashSeen_ = false;
};

}  // namespace textio
