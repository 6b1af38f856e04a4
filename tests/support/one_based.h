// Element i of a test's table counted from 1, as the programs' arrays are;
// checked, so a table shorter than its count fails the test, not memory.
#pragma once

#include <cstddef>
#include <vector>

namespace testsupport {

template <class T>
const T& oneBased(const std::vector<T>& table, int i) {
  return table.at(static_cast<size_t>(i - 1));
}

}  // namespace testsupport
