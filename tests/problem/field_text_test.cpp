// Deck field text: always a decimal point, exact for given values, rounded to
// the field for computed ones.
#include "problem/field_text.h"

#include <gtest/gtest.h>

namespace {

using problem::RealField;

constexpr RealField kF10{10, 4};
constexpr RealField kG10{10, 0};
constexpr RealField kF8{8, 4};

TEST(ExactText, IsTheShortestTextWithAPoint) {
  struct Case {
    double value;
    RealField field;
    const char* text;  // nullptr: does not fit
  };
  const Case cases[] = {
      {20.0, kF10, "20."},  // "20" would read as 0.0020
      {0.01, kF10, "0.01"},
      {0.1234, kF10, "0.1234"},
      {-0.0, kF10, "-0."},
      {1e-05, kF10, "1.e-05"},           // shorter than 0.00001
      {123456.789, kF10, "123456.789"},  // all ten columns
      {1234567.891, kF10, nullptr},
      {300.0, kG10, "300."},
      {0.05, kF8, "0.05"},
      {0.123456, kF8, "0.123456"},
      {0.1234567, kF8, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> text = problem::exactText(c.value, c.field);
    if (c.text == nullptr) {
      EXPECT_FALSE(text) << c.value << " -> " << text.value_or("");
    } else {
      ASSERT_TRUE(text) << c.value;
      EXPECT_EQ(*text, c.text);
    }
  }
}

// The shortest digits of a double can hold more than the field's implied
// decimals; reading them back must still give the same double.
TEST(ExactText, ReadsBackAsTheSameDouble) {
  for (double v : {0.1, 0.7071, 2.0375, 58.5491, 1e-7, 9.87654321e-3, 4.0 / 3.0}) {
    const std::optional<std::string> text = problem::exactText(v, kG10);
    if (!text) continue;
    EXPECT_EQ(problem::readBack(*text, kG10), v) << *text;
  }
}

TEST(RoundedText, HoldsAsManyDigitsAsFitBesideOneBlank) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {58.549112345678, "58.549112"},
      {0.0363636363636, "0.0363636"},
      {0.15, "0.15"},  // trailing zeros add nothing
      {2.0, "2."},
      {12345678.4, "12345678."},  // no room for a decimal
  };
  for (const Case& c : cases)
    EXPECT_EQ(problem::roundedText(c.value, kF10).value_or("none"), c.text) << c.value;
  EXPECT_FALSE(problem::roundedText(123456789.0, kF10));  // ten columns, no blank left
}

TEST(Justified, RightAlignsInTheColumns) { EXPECT_EQ(problem::justified("2.5", 10), "       2.5"); }

}  // namespace
