#include "faultwave/driver.h"

#include <memory>

#include "faultwave/console_input.h"
#include "faultwave/pulse_samples.h"
#include "faultwave/result_files.h"
#include "faultwave/time_history.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/free_form_reader.h"
#include "textio/record_writer.h"

namespace faultwave {

void runFaultwave() {
  runtime::RoutineScope scope("faultwave");
  // Both histories exist, zero-filled, for the whole run: the copy into the
  // time history relies on the zeros past the pulse's last sample.
  const auto pulse = std::make_unique<PulseHistory>();
  const auto timeHistory = std::make_unique<PulseHistory>();

  // The files are replaced before anything is read, so a run that fails on
  // its input leaves them empty.
  textio::RecordWriter resu(textio::openFile(2, "RESU.DAT", textio::OpenMode::replace));
  textio::RecordWriter resa(textio::openFile(3, "RESA.DAT", textio::OpenMode::replace));
  textio::RecordWriter resth(textio::openFile(4, "RESTH.DAT", textio::OpenMode::replace));
  textio::FreeFormReader console(textio::standardInput());

  PulseParameters params;
  readPulseParameters(console, params);

  const PulseShape shape = derivePulseShape(params);
  samplePulse(params, shape, *pulse);
  writeFullRecords(resu, *pulse);
  writeAccelerationRecords(resa, *pulse);

  placePulse(params, shape.td, *pulse, *timeHistory);
  writeFullRecords(resth, *timeHistory);
  runtime::stopRun();
}

}  // namespace faultwave
