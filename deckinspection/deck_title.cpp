#include "deckinspection/deck_title.h"

namespace deckinspection {

// The title record is read as (20A4): each cell holds four characters of the
// record, then blanks.
constexpr size_t kTitleCharsPerCell = 4;

std::string deckTitle(const LoadedDeck& deck) {
  std::string title;
  const auto& cells = deck.problem->title;
  for (int i = 1; i <= cells.capacity; ++i) title.append(cells(i).data(), kTitleCharsPerCell);
  title.erase(title.find_last_not_of(' ') + 1);
  return title;
}

}  // namespace deckinspection
