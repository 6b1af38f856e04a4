#include "gmtool/pulse_file.h"

#include <toml++/toml.h>

#include <array>
#include <charconv>

#include "gmtool/command.h"
#include "problem/toml_section.h"

namespace gmtool {
namespace {

constexpr std::string_view kAmplitude = "amplitude_cm_s", kFrequency = "frequency_hz", kGamma = "gamma",
                           kPhase = "phase_deg", kArrival = "arrival_s";
constexpr std::array<std::string_view, 5> kKeys = {kAmplitude, kFrequency, kGamma, kPhase, kArrival};

// Shortest round-trip digits; a whole number stays a TOML integer, which
// reads back as the same double.
std::string exact(double v) {
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v).ptr;
  return std::string(buffer.data(), end);
}

}  // namespace

std::string formatPulseFile(const faultwave::PulseParameters& p) {
  return "# faultwave's velocity pulse, superposed on the records beside this file by gmtool pulse-like\n" +
         std::string(kAmplitude) + " = " + exact(p.amp) + "\n" + std::string(kFrequency) + " = " +
         exact(p.fp) + "\n" + std::string(kGamma) + " = " + exact(p.gamma) + "\n" + std::string(kPhase) +
         " = " + exact(p.nu) + "\n" + std::string(kArrival) + " = " + exact(p.tstart) + "\n";
}

faultwave::PulseParameters parsePulseFile(const std::string& text, const std::filesystem::path& file) {
  try {
    const toml::table document = toml::parse(text, file.string());
    problem::TomlSection s(document, "", kKeys);
    faultwave::PulseParameters p;
    p.amp = s.real(kAmplitude).value;
    p.fp = s.real(kFrequency).value;
    p.gamma = s.real(kGamma).value;
    p.nu = s.real(kPhase).value;
    p.tstart = s.real(kArrival).value;
    s.rejectRest();
    return p;
  } catch (const toml::parse_error& e) {
    throw CommandError(file.string() + ":" + std::to_string(e.source().begin.line) + ": " +
                       std::string(e.description()));
  } catch (const problem::ProblemError& e) {
    const std::string line = e.origin.line > 0 ? ":" + std::to_string(e.origin.line) : "";
    throw CommandError(file.string() + line + ": " + e.what());
  }
}

}  // namespace gmtool
