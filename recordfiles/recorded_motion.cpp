#include "recordfiles/recorded_motion.h"

#include "recordfiles/at2_record.h"
#include "recordfiles/column_record.h"
#include "recordfiles/file_bytes.h"
#include "recordfiles/record_values.h"
#include "recordfiles/text_lines.h"

namespace recordfiles {
namespace {

bool namedAt2(const std::filesystem::path& file) { return upperCase(file.extension().string()) == ".AT2"; }

}  // namespace

RecordedMotion readRecordedMotion(const std::filesystem::path& file, const RecordHints& hints) {
  return parseRecordedMotion(readFileBytes(file), file, hints);
}

RecordedMotion parseRecordedMotion(std::string_view bytes, const std::filesystem::path& file,
                                   const RecordHints& hints) {
  const std::string shown = file.string();
  RecordedMotion record = namedAt2(file) || hasAt2CountLine(bytes) ? parseAt2(bytes, shown, hints)
                                                                   : parseColumns(bytes, shown, hints);
  requireMotion(record.samples, shown);
  record.name = file.filename().string();
  return record;
}

std::string formatRecordedMotion(const RecordedMotion& record) {
  return record.form == RecordForm::at2 ? formatAt2Record(record) : formatColumns(record);
}

}  // namespace recordfiles
