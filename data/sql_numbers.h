#pragma once
#include <string>

namespace velt {

// SQL for a number inside a text the server composes (a list entry, a caption), as people read
// it: the digits it has, no row of zeros, the comma ("3", "15,84").
inline std::string SqlShownNumber(const std::string& expression) {
    return "replace(trim_scale((" + expression + ")::numeric)::text, '.', ',')";
}

} // namespace velt
