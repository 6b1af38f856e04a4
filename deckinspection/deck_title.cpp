#include "deckinspection/deck_title.h"

#include "groundsim/deck_format.h"

namespace deckinspection {

std::string deckTitle(const LoadedDeck& deck) {
  // Each cell holds as many characters of the record as its field is wide, then blanks.
  const size_t charsPerCell =
      static_cast<size_t>(groundsim::itemDescriptor(groundsim::DeckRecord::title, 0).w);
  std::string title;
  const auto& cells = deck.problem->title;
  for (int i = 1; i <= cells.capacity; ++i) title.append(cells(i).data(), charsPerCell);
  title.erase(title.find_last_not_of(' ') + 1);
  return title;
}

}  // namespace deckinspection
