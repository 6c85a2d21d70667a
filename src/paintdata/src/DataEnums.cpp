/*
 * Turns a blending mode into its English label and short code by using the mode's integer value as
 * an index into a constant table. The rows carry no key, so position alone ties a row to its
 * enumerator: row 2 belongs to DataBlendingMode_Normal. QT_TRANSLATE_NOOP leaves each literal
 * unchanged and only marks it for Qt's text extraction, so callers receive source text that still
 * has to be translated.
 */
#include "paintdata/src/DataEnums.h"

#include <QtGlobal>

namespace Qvx {
namespace PaintData {

namespace {

// In the order of DataBlendingMode.
const DataBlendingModeLabels blendingModeTable[] = {
    { QT_TRANSLATE_NOOP("BlendingMode", "Disable"), QT_TRANSLATE_NOOP("BlendingMode", "Disa") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Replace"), QT_TRANSLATE_NOOP("BlendingMode", "Repl") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Normal"), QT_TRANSLATE_NOOP("BlendingMode", "Norm") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Darken (Min)"), QT_TRANSLATE_NOOP("BlendingMode", "Drk") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Multiply"), QT_TRANSLATE_NOOP("BlendingMode", "Mul") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Color burn"), QT_TRANSLATE_NOOP("BlendingMode", "Cbrn") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Linear burn"), QT_TRANSLATE_NOOP("BlendingMode", "Lbrn") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Lighten (Max)"), QT_TRANSLATE_NOOP("BlendingMode", "Lgt") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Screen"), QT_TRANSLATE_NOOP("BlendingMode", "Scrn") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Color dodge"), QT_TRANSLATE_NOOP("BlendingMode", "Cdge") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Linear dodge (Add)"), QT_TRANSLATE_NOOP("BlendingMode", "Ldge") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Overlay"), QT_TRANSLATE_NOOP("BlendingMode", "Ovrl") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Soft light"), QT_TRANSLATE_NOOP("BlendingMode", "Slgt") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Hard light"), QT_TRANSLATE_NOOP("BlendingMode", "Hlgt") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Vivid light"), QT_TRANSLATE_NOOP("BlendingMode", "Vlgt") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Linear light"), QT_TRANSLATE_NOOP("BlendingMode", "Llgt") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Pin light"), QT_TRANSLATE_NOOP("BlendingMode", "Plgt") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Difference"), QT_TRANSLATE_NOOP("BlendingMode", "Diff") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Exclusion"), QT_TRANSLATE_NOOP("BlendingMode", "Excl") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Tint"), QT_TRANSLATE_NOOP("BlendingMode", "Tint") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Saturation"), QT_TRANSLATE_NOOP("BlendingMode", "Strt") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Color"), QT_TRANSLATE_NOOP("BlendingMode", "Col") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Value"), QT_TRANSLATE_NOOP("BlendingMode", "Val") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Divide"), QT_TRANSLATE_NOOP("BlendingMode", "Div") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Inverse divide"), QT_TRANSLATE_NOOP("BlendingMode", "Idiv") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Passthrough"), QT_TRANSLATE_NOOP("BlendingMode", "Pthr") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Normal map combine"), QT_TRANSLATE_NOOP("BlendingMode", "NMcb") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Normal map detail"), QT_TRANSLATE_NOOP("BlendingMode", "NMdt") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Normal map inverse detail"), QT_TRANSLATE_NOOP("BlendingMode", "NMid") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Subtract"), QT_TRANSLATE_NOOP("BlendingMode", "Sub") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Inverse Subtract"), QT_TRANSLATE_NOOP("BlendingMode", "Isub") },
    { QT_TRANSLATE_NOOP("BlendingMode", "Signed addition (AddSub)"), QT_TRANSLATE_NOOP("BlendingMode", "Sadd") },
};

// The count comes from the enumeration's own value list, so adding a mode without a row, or a row
// without a mode, stops the build. Only the number of rows is checked: two swapped rows still
// compile and give both modes the wrong label.
static_assert(sizeof(blendingModeTable) / sizeof(blendingModeTable[0]) == DataEnumNames<DataBlendingMode>::count,
    "one label pair per blending mode");

} // namespace

// The returned pointers refer to string literals, so they stay valid for the whole run and must
// not be freed.
DataBlendingModeLabels blendingModeLabels(DataBlendingMode mode)
{
    // Widening to 64 bits keeps the sign, so a mode cast from -1 stays -1 and fails the lower
    // bound test.
    const auto index = static_cast<std::int64_t>(mode);
    // The enumeration has a fixed 32-bit underlying type and can therefore hold numbers that no
    // enumerator names. With 32 modes the valid indices are 0 to 31; 32 would read past the table.
    if (index < 0 || index >= DataEnumNames<DataBlendingMode>::count) {
        // Both members are empty strings rather than null, so a caller can use them without a null
        // test.
        return { "", "" };
    }
    return blendingModeTable[index];
}

} // namespace PaintData
} // namespace Qvx
