#pragma once

#include <QString>
#include <optional>
#include <string_view>

namespace Qvx {

// The tag that a graph input stands for in keyword lists and presets: "$randomseed" gives "randomseed",
// "stampIndex" and "$time" give "dynamicstroke"; any other identifier (compared whole and case-sensitively)
// gives none.
std::optional<QString> inputTag(std::string_view identifier);

} // namespace Qvx
