// Reads free-form (list-directed) real values from standard input: values
// separated by blanks, tabs, commas or line ends, with nulls, r*c repeats and
// a slash that ends the statement. Failures: end of input 24, malformed
// token 59, conversion 64, all on unit -4 (CONIN$).
#pragma once

#include <string>

#include "connection.h"

namespace textio {

class FreeFormReader {
 public:
  explicit FreeFormReader(Connection& source) : source_(&source) {}

  void beginStatement();
  void transfer(double& item);
  void endStatement();

 private:
  Connection* source_;
  std::string line_;
  size_t pos_ = 0;
  int pendingRepeat_ = 0;
  // value of a pending r*c repeat; nullopt-like flag for r* nulls
  bool pendingIsNull_ = false;
  double pendingValue_ = 0.0;
  bool slashSeen_ = false;
};

}  // namespace textio
