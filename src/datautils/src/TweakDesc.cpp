/*
 * Maps a widget kind to its name through a table in enumerator order: 3 gives "Color", 12 a null
 * string.
 */
#include "datautils/src/TweakDesc.h"

namespace Qvx {

QString widgetKindName(unsigned kind)
{
    static const char* const names[] = { "NoWidget", "Slider", "Angle", "Color", "Togglebutton", "Combobox",
        "RandomSeed", "File", "FileList", "LineEdit", "Resource", "TextEdit" };
    return kind < sizeof(names) / sizeof(names[0]) ? QString::fromLatin1(names[kind]) : QString();
}

} // namespace Qvx
