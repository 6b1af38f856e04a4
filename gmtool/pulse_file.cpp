#include "gmtool/pulse_file.h"

#include <toml++/toml.h>

#include <array>
#include <charconv>

#include "gmtool/command.h"
#include "problem/toml_section.h"

namespace gmtool {
namespace {

constexpr std::string_view kAmplitude = "amplitude_cm_s", kFrequency = "frequency_hz", kGamma = "gamma",
                           kPhase = "phase_deg", kArrival = "arrival_s", kWindow = "window";
constexpr std::array<std::string_view, 6> kKeys = {kAmplitude, kFrequency, kGamma, kPhase, kArrival, kWindow};

// Shortest round-trip digits; a whole number stays a TOML integer, which
// reads back as the same double.
std::string exact(double v) {
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v).ptr;
  return std::string(buffer.data(), end);
}

}  // namespace

std::string formatPulseFile(const faultwave::PulseParameters& p, std::optional<double> window) {
  std::string text =
      "# faultwave's velocity pulse, superposed on the records beside this file by gmtool pulse-like\n" +
      std::string(kAmplitude) + " = " + exact(p.amp) + "\n" + std::string(kFrequency) + " = " + exact(p.fp) +
      "\n" + std::string(kGamma) + " = " + exact(p.gamma) + "\n" + std::string(kPhase) + " = " + exact(p.nu) +
      "\n" + std::string(kArrival) + " = " + exact(p.tstart) + "\n";
  if (window)
    text += "# gmtool refine matched outside (Tp / window, Tp * window), Tp = 1 / frequency_hz\n" +
            std::string(kWindow) + " = " + exact(*window) + "\n";
  return text;
}

PulseFile parsePulseFile(const std::string& text, const std::filesystem::path& file) {
  try {
    const toml::table document = toml::parse(text, file.string());
    problem::TomlSection s(document, "", kKeys);
    PulseFile pulse;
    faultwave::PulseParameters& p = pulse.params;
    p.amp = s.real(kAmplitude).value;
    p.fp = s.real(kFrequency).value;
    p.gamma = s.real(kGamma).value;
    p.nu = s.real(kPhase).value;
    p.tstart = s.real(kArrival).value;
    if (const std::optional<problem::Real> w = s.optionalReal(kWindow)) {
      if (!(w->value > 1.0))
        throw CommandError(file.string() + ":" + std::to_string(w->origin.line) + ": " +
                           std::string(kWindow) + " must be a number above 1, got " + exact(w->value));
      pulse.window = w->value;
    }
    s.rejectRest();
    if (!(p.fp > 0.0)) throw CommandError(file.string() + ": frequency_hz must be positive");
    return pulse;
  } catch (const toml::parse_error& e) {
    throw CommandError(file.string() + ":" + std::to_string(e.source().begin.line) + ": " +
                       std::string(e.description()));
  } catch (const problem::ProblemError& e) {
    const std::string line = e.origin.line > 0 ? ":" + std::to_string(e.origin.line) : "";
    throw CommandError(file.string() + line + ": " + e.what());
  }
}

analysis::PulseWindow heldWindow(const PulseFile& pulse) {
  return analysis::pulseWindow(1.0 / pulse.params.fp, pulse.window.value_or(kDefaultPulseWindow));
}

}  // namespace gmtool
