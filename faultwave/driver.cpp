#include "faultwave/driver.h"

#include "textio/connection.h"
#include "textio/run_end.h"

namespace faultwave {

void runFaultwave() {
  textio::RoutineScope scope("faultwave");
  textio::openFile(2, "RESU.DAT", textio::OpenMode::replace);
  textio::openFile(3, "RESA.DAT", textio::OpenMode::replace);
  textio::openFile(4, "RESTH.DAT", textio::OpenMode::replace);
  textio::stopRun();
}

}  // namespace faultwave
