#include "reportdata/seed_run.h"

#include <stdexcept>

#include "analysis/measures.h"
#include "deckinspection/deck_summary.h"
#include "recordfiles/accres.h"
#include "recordfiles/decimal_text.h"
#include "reportdata/suite_spectra.h"

namespace reportdata {

SeedRun readSeedRun(const std::filesystem::path& dir, const SeedContext& run) {
  const std::filesystem::path data = dir / "DATA";
  const deckinspection::LoadedDeck deck = deckinspection::loadDeck(data);
  const deckinspection::DeckSummary summary = deckinspection::summarizeDeck(deck, data.string());
  const auto differs = [&](const std::string& what, const std::string& seed, const std::string& refined) {
    return std::invalid_argument(dir.string() + ": the seed's " + what + " (" + seed +
                                 ") differs from the run's (" + refined + ")");
  };
  if (static_cast<size_t>(summary.motions) != run.motions)
    throw differs("count of motions", std::to_string(summary.motions), std::to_string(run.motions));
  if (static_cast<size_t>(summary.samples) != run.samples)
    throw differs("samples per motion", std::to_string(summary.samples), std::to_string(run.samples));
  if (summary.dt != run.dt)
    throw differs("time step", recordfiles::shownNumber(summary.dt), recordfiles::shownNumber(run.dt));
  SeedRun seed{dir, {}};
  for (recordfiles::Motion& acc : recordfiles::readAccres(dir / "ACCRES", summary.samples, summary.motions)) {
    SeedMotion m;
    m.velocity = analysis::integrateTrapezoid(acc, run.dt);
    m.displacement = analysis::integrateTrapezoid(m.velocity, run.dt);
    m.psa = psaSpectrum(acc, run.dt, run.periods, run.damping);
    m.acceleration = std::move(acc);
    seed.motions.push_back(std::move(m));
  }
  return seed;
}

}  // namespace reportdata
