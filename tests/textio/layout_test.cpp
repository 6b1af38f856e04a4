#include "textio/layout.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using textio::EditKind;

// Flattened layout as text, one token per element: "F15.4", "3X", "/".
std::string flat(const textio::RecordLayout& layout) {
  std::string text;
  for (const textio::EditDescriptor& e : layout.elements) {
    if (!text.empty()) text += ' ';
    switch (e.kind) {
      case EditKind::X:
        text += std::to_string(e.w) + "X";
        break;
      case EditKind::Slash:
        text += "/";
        break;
      case EditKind::A:
        text += 'A';
        text += std::to_string(e.w);
        break;
      case EditKind::I:
        text += 'I';
        text += std::to_string(e.w);
        break;
      case EditKind::F:
      case EditKind::E:
      case EditKind::G:
        text += e.kind == EditKind::F ? "F" : e.kind == EditKind::E ? "E" : "G";
        text += std::to_string(e.w) + "." + std::to_string(e.d);
        break;
    }
  }
  return text;
}

TEST(Layout, ExpandsRepeatsAndGroupsAndFindsReversion) {
  struct Case {
    const char* text;
    std::string elements;
    size_t reversion;
  };
  const std::vector<Case> cases = {
      {"(F15.4)", "F15.4", 0},
      {"(E12.6)", "E12.6", 0},
      {"(4(3X,E12.6))", "3X E12.6 3X E12.6 3X E12.6 3X E12.6", 0},
      {"(I5,6F10.4,I5)", "I5 F10.4 F10.4 F10.4 F10.4 F10.4 F10.4 I5", 0},
      {"(3F10.4,8I5)", "F10.4 F10.4 F10.4 I5 I5 I5 I5 I5 I5 I5 I5", 0},
      {"(8G10.0)", "G10.0 G10.0 G10.0 G10.0 G10.0 G10.0 G10.0 G10.0", 0},
      {"(2A4)", "A4 A4", 0},
      {"(f6.2,x,/,e9.2)", "F6.2 1X / E9.2", 0},
      // Reversion: the last group standing directly in the outer list.
      {"(E12.6,2(3X,F6.2))", "E12.6 3X F6.2 3X F6.2", 1},
      {"(I2,(I3),2(I4),I5)", "I2 I3 I4 I4 I5", 2},
      {"(I1,2(I2,2(I3)),I4)", "I1 I2 I3 I3 I2 I3 I3 I4", 1},
  };
  for (const Case& c : cases) {
    textio::RecordLayout layout = textio::parseLayout(c.text);
    EXPECT_EQ(flat(layout), c.elements) << c.text;
    EXPECT_EQ(layout.reversion, c.reversion) << c.text;
  }
  EXPECT_EQ(textio::parseLayout("(20A4)").elements.size(), 20u);
}

TEST(Layout, MalformedTextIsRejected) {
  for (const char* text :
       {"", "F15.4", "(F15.4", "(F15.4))", "(F15)", "(I)", "(Q5)", "(3X)", "(F15.4,)", "()", "(2())"}) {
    EXPECT_THROW(textio::parseLayout(text), std::invalid_argument) << text;
  }
}

}  // namespace
