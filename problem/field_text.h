// The text of one real deck field, right-justified in its columns, always
// with a decimal point: a field without one reads its last d digits as
// decimals, so "20" in an F10.4 field would be 0.0020.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace problem {

// An input field of a real: Fw.d, or Gw.0 (d = 0).
struct RealField {
  int width;
  int decimals;
};

// The shortest text with a decimal point that reads back through the field as
// exactly `value`; nullopt when it needs more columns than the field has.
std::optional<std::string> exactText(double value, RealField field);

// `value` rounded to as many significant digits as fit in the field with one
// blank column before them, trailing zeros dropped; nullopt when not even the
// integer part fits.
std::optional<std::string> roundedText(double value, RealField field);

// What the deck reader makes of the text in this field.
double readBack(std::string_view text, RealField field);

// text right-justified in the field's columns (text must fit).
std::string justified(std::string_view text, int width);

}  // namespace problem

namespace problem {

// A number as a message shows it: the shortest text that reads back as it.
std::string shown(double value);
// A number derived from others, as a message shows it: to ten significant
// digits, so that 24.900000000000002 shows as 24.9.
std::string shownRounded(double value);

}  // namespace problem
