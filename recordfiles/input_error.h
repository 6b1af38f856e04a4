// A file the companion tool cannot use as it stands: missing, unreadable,
// malformed, or a deck that groundsim would not complete. The message names
// the file (and the line, where one is at fault) in the user's terms.
#pragma once

#include <stdexcept>

namespace recordfiles {

struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace recordfiles
