// Fixed-column reading of arbitrary bytes through every input layout of the
// deck. The first line of the input is the plan: its first byte picks the
// layout, each further byte is one read statement (low 6 bits: the number of
// items; higher bits: whether G fields take integer or real items). The rest
// of the input is the file read.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "harness.h"
#include "runtime/run_end.h"
#include "textio/connection.h"
#include "textio/layout.h"
#include "textio/record_reader.h"

namespace {

constexpr size_t kMaxPlan = 64;

const std::vector<textio::RecordLayout>& inputLayouts() {
  static const std::vector<textio::RecordLayout> layouts = [] {
    std::vector<textio::RecordLayout> all;
    for (const char* text :
         {"(20A4)", "(8G10.0)", "(I5,6F10.4,I5)", "(3F10.4,8I5)", "(10F8.4)", "(6F13.3)", "(2F10.4)"})
      all.push_back(textio::parseLayout(text));
    return all;
  }();
  return layouts;
}

// One statement of `items` items; an item's kind follows its layout element
// (none of the input layouts holds a control element, so element i of the
// statement is element i modulo the layout's length).
void readStatement(textio::RecordReader& reader, const textio::RecordLayout& layout, uint8_t code) {
  const int items = code & 0x3F;
  const auto& elements = layout.elements;
  reader.beginStatement(layout);
  for (int i = 0; i < items; ++i) {
    const textio::EditDescriptor& e = elements[static_cast<size_t>(i) % elements.size()];
    bool integerItem =
        e.kind == textio::EditKind::I || (e.kind == textio::EditKind::G && ((code >> (6 + i % 2)) & 1) != 0);
    if (e.kind == textio::EditKind::A) {
      textio::TextCell cell;
      reader.transfer(cell);
    } else if (integerItem) {
      int32_t value = 0;
      reader.transfer(value);
    } else {
      double value = 0.0;
      reader.transfer(value);
    }
  }
  reader.endStatement();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzharness::enterPrivateDirectory();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t planEnd = input.find('\n');
  if (planEnd == std::string_view::npos || planEnd == 0 || planEnd > kMaxPlan) return 0;
  std::string_view plan = input.substr(0, planEnd);
  std::string_view file = input.substr(planEnd + 1);
  const auto& layout = inputLayouts()[static_cast<uint8_t>(plan[0]) % inputLayouts().size()];

  fuzzharness::writeWholeFile("DATA", reinterpret_cast<const uint8_t*>(file.data()), file.size());
  try {
    textio::RecordReader reader(textio::openFile(5, "DATA", textio::OpenMode::openOrCreate));
    for (char code : plan.substr(1)) readStatement(reader, layout, static_cast<uint8_t>(code));
    runtime::stopRun();
  } catch (const runtime::RunEnd& end) {
    fuzzharness::requireEnd(end.status, {0}, {24, 64});
  }
  return 0;
}
