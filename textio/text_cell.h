// The storage of one text item: eight bytes, as every text item of the programs has.
#pragma once

#include <array>

namespace textio {

using TextCell = std::array<char, 8>;

}  // namespace textio
