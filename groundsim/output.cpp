#include "groundsim/output.h"

#include "textio/layout.h"

namespace groundsim {

void writeMotion(const MotionState& s, textio::RecordWriter& accres) {
  runtime::RoutineScope scope("writeMotion");
  static const textio::RecordLayout sample = textio::parseLayout("(F15.4)");
  s.accg.requireRange(1, s.naccg);
  const double* accg = s.accg.raw();
  for (int n = 0; n < s.naccg; ++n) {
    accres.beginStatement(sample);
    accres.transfer(accg[n]);
    accres.endStatement();
  }
}

}  // namespace groundsim
