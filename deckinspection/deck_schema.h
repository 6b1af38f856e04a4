// The records of a groundsim deck in the user's terms: which record a read
// statement is, what comes after it given the counts read so far, and the
// name, unit and meaning of each of its fields, all taken from the deck
// format groundsim's own reader reads by; it reads nothing itself.
#pragma once

#include <cstdint>
#include <string>

#include "groundsim/deck_format.h"

namespace deckinspection {

using groundsim::DeckRecord;

// The counts of a problem that decide which records follow, as read.
struct DeckCounts {
  int32_t ndamp = 0, nper = 0, nresp = 0, nsdf = 0;
  int32_t imod = 0, nmod = 0;
  int32_t rangesRead = 0;
  bool overridesEnded = false;
};

// The record read after `done` (a title: the next problem's).
DeckRecord recordAfter(DeckRecord done, const DeckCounts& counts);

struct FieldInfo {
  std::string name;     // e.g. "duration", "damp(2)", "xresp(3)"; "unused" for fields read and not kept
  std::string unit;     // "" for a pure number
  std::string meaning;  // a few words
};

// "record 3", "group 11".
std::string recordLabel(DeckRecord r);
// "envelope and duration".
std::string recordTitle(DeckRecord r);
// The layout text, e.g. "(I5,6F10.4,I5)".
std::string recordLayout(DeckRecord r);
// Field `item` (from 0) of the statement that reads record r.
FieldInfo fieldInfo(DeckRecord r, int item);

// A decimal rendering of a value that reads back exactly (shortest form),
// in plain notation unless the value is very large or very small.
std::string formatValue(double value);
// The value rounded to `digits` significant decimal digits.
double roundedValue(double value, int digits);

}  // namespace deckinspection
