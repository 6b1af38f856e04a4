// The records of the input deck "DATA", read strictly forward.
#pragma once

#include "groundsim/problem.h"
#include "textio/record_reader.h"

namespace groundsim {

// Records 1 to 4; pga is held in cm/s2 from here on.
void readProblemHead(textio::RecordReader& deck, MotionProblem& p);
// Record 5: ndamp damping values (one record is consumed even for none).
void readDamping(textio::RecordReader& deck, MotionProblem& p);
// Listed grid: nper changes sign, then records 6 to 8, group 9 and (when
// imod is set) group 10 with their overrides and range factors applied to gwk.
void readListedGrid(textio::RecordReader& deck, MotionProblem& p);
// Group 11: nresp target points.
void readTargetPoints(textio::RecordReader& deck, MotionProblem& p);
// Group 12: nsdf spectral-density points.
void readDensityPoints(textio::RecordReader& deck, MotionProblem& p);

}  // namespace groundsim
