// What groundsim's reader took from a deck, in the user's terms, and the
// warnings drawn from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "deckinspection/deck_schema.h"

namespace deckinspection {

enum class FieldKind { integer, real, text };

struct ReadField {
  FieldInfo info;
  size_t line = 0;         // the record's number in the file, from 1
  size_t firstColumn = 0;  // from 1
  size_t columns = 0;      // columns taken, a terminating comma included
  bool endedByComma = false;
  std::string layout;  // the field's descriptor, e.g. "F10.4"
  char letter = 'F';   // A, F, G or I
  int decimals = 0;    // d of an F or G field
  std::string text;    // the characters read (before a comma)
  FieldKind kind = FieldKind::real;
  bool converted = true;  // false: the run ends at this field
  int32_t integer = 0;
  double real = 0.0;

  size_t lastColumn() const { return firstColumn + columns - 1; }
};

// One read statement: one record of the deck, or one list over several.
struct ReadStatement {
  int problem = 1;  // from 1; a second problem follows only an abandoned one
  DeckRecord record = DeckRecord::title;
  std::vector<size_t> lines;  // the file records it took
  std::vector<ReadField> fields;
  std::string why;  // why the record is present, when that depends on a count
};

struct DeckLine {
  size_t number = 0;
  std::string text;  // without its line end
};

struct DeckWarning {
  std::string kind;  // implied-decimals, blanks-in-number, seed-out-of-range, touching-fields, ...
  size_t line = 0;   // 0 when the warning concerns no one line
  size_t firstColumn = 0, lastColumn = 0;
  std::string field;  // the field's name, when one is concerned
  std::string message;
};

// How groundsim's run on the deck ends.
struct PredictedEnd {
  // complete, end-of-file, conversion-error, capacity, target-coverage,
  // density-coverage, math-error, zero-power, failure
  std::string kind = "complete";
  int exitStatus = 0;      // the status groundsim exits with (its low 8 bits on Linux)
  std::string diagnostic;  // groundsim's first line on standard error; empty for a normal stop
  std::string routine;     // where in groundsim it ends (innermost routine), when it fails
  std::string message;     // the end in the user's terms
  size_t line = 0;         // where in the deck, when a record or a field is concerned
  size_t firstColumn = 0, lastColumn = 0;
  std::string field;
  // For a complete run:
  int motions = 0;           // motions written to "ACCRES"
  int samplesPerMotion = 0;  // duration / dt + 1, truncated
  double duration = 0.0;     // (samples - 1) * dt, s
  long long accresLines = 0;
};

}  // namespace deckinspection
