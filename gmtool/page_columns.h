// Numbers of one table column in one format: the same count of decimals in
// every row, so the column's figures line up and compare at a glance.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace gmtool::page {

// Decimals that give the column's largest magnitude `digits` significant
// digits, between 0 and 6 (a column of zeros gets digits - 1).
int columnDecimals(std::span<const double> values, int digits);

// Each value with columnDecimals(values, digits) decimals.
std::vector<std::string> columnText(std::span<const double> values, int digits);

}  // namespace gmtool::page
