#include "groundsim/driver.h"

#include "textio/connection.h"
#include "textio/run_end.h"

namespace groundsim {

void runGroundsim() {
  textio::RoutineScope scope("groundsim");
  textio::openFile(5, "DATA", textio::OpenMode::openOrCreate);
  textio::openFile(7, "ACCRES", textio::OpenMode::replace);
  textio::stopRun();
}

}  // namespace groundsim
