#include "groundsim/output.h"

#include "runtime/run_end.h"
#include "textio/layout.h"

namespace groundsim {

void writeMotion(const MotionState& s, textio::RecordWriter& accres) {
  runtime::RoutineScope scope("writeMotion");
  // One statement per motion: the layout reverts for every sample, one
  // record each, and the motion is handed to the system as a whole. A motion
  // without samples writes nothing (an empty statement would write a blank record).
  if (s.naccg <= 0) return;
  static const textio::RecordLayout sample = textio::parseLayout("(F15.4)");
  s.accg.requireRange(1, s.naccg);
  const double* accg = s.accg.raw();
  accres.beginStatement(sample);
  for (int n = 0; n < s.naccg; ++n) accres.transfer(accg[n]);
  accres.endStatement();
}

}  // namespace groundsim
