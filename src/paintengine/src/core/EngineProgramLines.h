#pragma once

#include <initializer_list>
#include <string>

namespace Qvx::PaintEngine::ProgramText {

// Program text from lines, each followed by a line break.
inline std::string joinLines(std::initializer_list<const char*> list)
{
    std::string s;
    for (const char* line : list)
        s += std::string(line) + "\n";
    return s;
}

} // namespace Qvx::PaintEngine::ProgramText
