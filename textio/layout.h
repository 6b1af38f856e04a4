// Record layouts in the usual edit-descriptor notation, such as
// (I5,6F10.4,I5) or (4(3X,E12.6)).
//
// A layout is parsed once and held flattened: repeats and groups are expanded
// in order, and `reversion` is the index at which the layout continues when
// its closing parenthesis is reached with items left (the start of the last
// top-level group with its repeat count, or 0).
#pragma once

#include <string_view>
#include <vector>

namespace textio {

enum class EditKind { A, F, E, G, I, X, Slash };

struct EditDescriptor {
  EditKind kind;
  int w = 0;  // field width; for X the number of columns skipped
  int d = 0;  // digits after the point (F, E, G)
};

struct RecordLayout {
  std::vector<EditDescriptor> elements;
  size_t reversion = 0;
};

inline bool isData(const EditDescriptor& e) { return e.kind != EditKind::X && e.kind != EditKind::Slash; }

// Parses layout text; a malformed text is a programming error and throws
// std::invalid_argument (layouts are fixed in the programs, never read).
RecordLayout parseLayout(std::string_view text);

}  // namespace textio
