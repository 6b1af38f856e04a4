// Text placed in an HTML page or inline SVG.
#pragma once

#include <string>
#include <string_view>

namespace gmtool {

// s with & < > " ' replaced by character references, safe in element
// content and in quoted attribute values alike.
std::string escapeHtml(std::string_view s);

}  // namespace gmtool
