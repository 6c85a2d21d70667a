/*
 * Finds an identifier in a small constant table and returns its tag, or nothing.
 */
#include "resources/src/InputTag.h"

namespace Qvx {

std::optional<QString> inputTag(std::string_view identifier)
{
    struct Entry
    {
        std::string_view identifier;
        const char* tag;
    };
    // Two identifiers share "dynamicstroke", so a tag does not lead back to one identifier.
    static constexpr Entry table[] = {
        { "$randomseed", "randomseed" },
        { "stampIndex", "dynamicstroke" },
        { "$time", "dynamicstroke" },
    };
    for (const Entry& entry : table) {
        if (entry.identifier == identifier)
            return QString::fromLatin1(entry.tag);
    }
    return std::nullopt;
}

} // namespace Qvx
