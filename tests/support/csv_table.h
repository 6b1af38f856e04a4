// The tables gmtool writes (refine.csv, motions.csv, ...) read back: comma-
// separated cells, one row a line; the tables quote nothing.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

using Rows = std::vector<std::vector<std::string>>;

// Every line, the header included, as its cells.
inline Rows csvRows(const std::string& text) {
  Rows rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells(1);
    for (char c : line) {
      if (c == ',')
        cells.emplace_back();
      else
        cells.back().push_back(c);
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

using NamedRow = std::map<std::string, std::string>;

// The rows after the header, each as column name -> cell.
inline std::vector<NamedRow> csvNamedRows(const std::string& text) {
  const Rows rows = csvRows(text);
  std::vector<NamedRow> named;
  for (size_t r = 1; r < rows.size(); ++r) {
    NamedRow row;
    for (size_t c = 0; c < rows[0].size() && c < rows[r].size(); ++c) row[rows[0][c]] = rows[r][c];
    named.push_back(std::move(row));
  }
  return named;
}

}  // namespace testsupport
