/*
 * Turns layout text into a flat list of elements by recursive descent. parseLayout takes the outer
 * parentheses, and the Parser's list and element methods call each other for nested groups while
 * sharing one position that only moves forward. Blanks are not skipped, so a blank in the text
 * makes it malformed.
 */
#include "textio/layout.h"

#include <cctype>
#include <stdexcept>
#include <string>

namespace textio {
namespace {

struct Parser {
  std::string_view text;
  size_t pos = 0;

  [[noreturn]] void fail() const {
    throw std::invalid_argument("malformed record layout: " + std::string(text));
  }
  bool atDigit() const { return pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); }
  int number() {
    if (!atDigit()) fail();
    int n = 0;
    while (atDigit()) n = n * 10 + (text[pos++] - '0');
    return n;
  }
  char peek() const { return pos < text.size() ? text[pos] : '\0'; }
  void expect(char c) {
    if (peek() != c) fail();
    ++pos;
  }

  // One list element, appended to out `repeat` times. Returns whether it was a group.
  bool element(std::vector<EditDescriptor>& out) {
    int repeat = atDigit() ? number() : 1;
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    if (c == '(') {
      ++pos;
      std::vector<EditDescriptor> inner;
      // The inner list's result is dropped, since only a top-level group can be the reversion
      // point.
      list(inner);
      expect(')');
      for (int r = 0; r < repeat; ++r) out.insert(out.end(), inner.begin(), inner.end());
      return true;
    }
    ++pos;
    EditDescriptor e{EditKind::X};
    switch (c) {
      case 'X':
        // The count before X is a width, not a repeat: 3X is one element with w = 3, while 2/
        // becomes two Slash elements.
        e = {EditKind::X, repeat, 0};
        out.push_back(e);
        return false;
      case '/':
        e = {EditKind::Slash};
        break;
      case 'A':
        e = {EditKind::A, number()};
        break;
      case 'I':
        e = {EditKind::I, number()};
        break;
      case 'F':
      case 'E':
      case 'G':
        e.kind = c == 'F' ? EditKind::F : c == 'E' ? EditKind::E : EditKind::G;
        e.w = number();
        expect('.');
        e.d = number();
        break;
      default:
        fail();
    }
    for (int r = 0; r < repeat; ++r) out.push_back(e);
    return false;
  }

  // Elements separated by commas; returns the start of the last group in out, or npos.
  size_t list(std::vector<EditDescriptor>& out) {
    size_t lastGroup = std::string::npos;
    for (;;) {
      size_t start = out.size();
      // start was taken before anything was appended: in (I5,2(F8.2,1X)) the group starts at index
      // 1, so reversion goes to its first copy and runs through both.
      if (element(out)) lastGroup = start;
      if (peek() != ',') return lastGroup;
      ++pos;
    }
  }
};

}  // namespace

RecordLayout parseLayout(std::string_view text) {
  Parser p{text};
  p.expect('(');
  RecordLayout layout;
  size_t lastGroup = p.list(layout.elements);
  p.expect(')');
  if (p.pos != text.size()) p.fail();
  bool hasData = false;
  for (const EditDescriptor& e : layout.elements) hasData = hasData || isData(e);
  if (!hasData) p.fail();  // reversion would never reach a data element
  layout.reversion = lastGroup == std::string::npos ? 0 : lastGroup;
  return layout;
}

}  // namespace textio
