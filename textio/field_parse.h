// Conversion of the text of one input field or token to a value.
#pragma once

#include <cstdint>
#include <string_view>

namespace textio {

enum class ParseStatus { ok, invalid, outOfRange };

struct RealResult {
  ParseStatus status;
  double value;
};
struct IntResult {
  ParseStatus status;
  int32_t value;
};

// Real field: blank-null, implied decimals d when no point, E/D/Q or sign-only
// exponents, Inf/Infinity/NaN, 27 significant digits, underflow to signed zero.
RealResult parseReal(std::string_view field, int d);
// Integer field: blanks after the sign ignored, all blank or sign only is 0.
IntResult parseInteger(std::string_view field);

}  // namespace textio
