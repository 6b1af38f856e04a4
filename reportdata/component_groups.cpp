#include "reportdata/component_groups.h"

#include <stdexcept>
#include <string>

namespace reportdata {

std::vector<ComponentGroup> groupConsecutiveMotions(size_t motions, int components) {
  if (components != 2 && components != 3)
    throw std::invalid_argument("components must be 2 or 3, not " + std::to_string(components));
  const auto size = static_cast<size_t>(components);
  if (motions % size != 0)
    throw std::invalid_argument(std::to_string(motions) + (motions == 1 ? " motion does" : " motions do") +
                                " not split into " + (size == 2 ? "pairs" : "triplets") +
                                " of consecutive motions");
  std::vector<ComponentGroup> groups;
  groups.reserve(motions / size);
  for (size_t first = 0; first < motions; first += size)
    groups.push_back({first, first + 1, size == 3 ? std::optional(first + 2) : std::nullopt});
  return groups;
}

}  // namespace reportdata
