/*
 * Holds the one table that ties each channel-type bit to its names, labels and default format, and
 * the lookups that read it. channelTypeInfo scans the table directly. The two conversions between
 * masks and enumerator names go through channelNames, a reduced copy of bit and name pairs built
 * from the table on first use, so a row changed in the table changes them too. Row order matters,
 * since it is the order in which names are written out.
 */
#include "paintdata/src/DataChannelType.h"

#include <QtGlobal>

namespace Qvx {
namespace PaintData {

// The labels stand in each row, spelled out, so that the translation tools find them.
#define QVX_CHANNEL_(Name, identifier, label, shortLabel, format)                                                      \
    {                                                                                                                  \
        DataChannelType_##Name, "DataChannelType_" #Name, identifier, label, shortLabel, DataChannelFormat_##format    \
    }

// The row index is not the bit number past the first fourteen rows: Normal (bit 22) is row 14 and
// User0 (bit 14) is row 20, so find a row by its bit with channelTypeInfo, not by indexing. The
// array bound rejects a surplus row at compile time, but a missing row would compile and leave a
// zeroed entry at the end, with type 0 and null texts, which channelTypeInfo(0) would then return.
// QT_TRANSLATE_NOOP only marks a text for extraction, so the labels stored here are untranslated.
const DataChannelTypeInfo channelTypeTable[channelTypeCount] = {
    QVX_CHANNEL_(BaseColor, "basecolor", QT_TRANSLATE_NOOP("ChannelType", "Base Color"),
        QT_TRANSLATE_NOOP("ChannelType", "color"), sRGB8),
    QVX_CHANNEL_(
        Height, "height", QT_TRANSLATE_NOOP("ChannelType", "Height"), QT_TRANSLATE_NOOP("ChannelType", "height"), L16F),
    QVX_CHANNEL_(Specular, "specular", QT_TRANSLATE_NOOP("ChannelType", "Specular"),
        QT_TRANSLATE_NOOP("ChannelType", "spec"), sRGB8),
    QVX_CHANNEL_(
        Opacity, "opacity", QT_TRANSLATE_NOOP("ChannelType", "Opacity"), QT_TRANSLATE_NOOP("ChannelType", "op"), L8),
    QVX_CHANNEL_(Emissive, "emissive", QT_TRANSLATE_NOOP("ChannelType", "Emissive"),
        QT_TRANSLATE_NOOP("ChannelType", "emiss"), sRGB8),
    QVX_CHANNEL_(Displacement, "displacement", QT_TRANSLATE_NOOP("ChannelType", "Displacement"),
        QT_TRANSLATE_NOOP("ChannelType", "displ"), L16F),
    QVX_CHANNEL_(Glossiness, "glossiness", QT_TRANSLATE_NOOP("ChannelType", "Glossiness"),
        QT_TRANSLATE_NOOP("ChannelType", "gloss"), L8),
    QVX_CHANNEL_(Roughness, "roughness", QT_TRANSLATE_NOOP("ChannelType", "Roughness"),
        QT_TRANSLATE_NOOP("ChannelType", "rough"), L8),
    QVX_CHANNEL_(Anisotropylevel, "anisotropylevel", QT_TRANSLATE_NOOP("ChannelType", "Anisotropy level"),
        QT_TRANSLATE_NOOP("ChannelType", "a lvl"), L8),
    QVX_CHANNEL_(Anisotropyangle, "anisotropyangle", QT_TRANSLATE_NOOP("ChannelType", "Anisotropy angle"),
        QT_TRANSLATE_NOOP("ChannelType", "a angl"), L16),
    QVX_CHANNEL_(Transmissive, "transmissive", QT_TRANSLATE_NOOP("ChannelType", "Transmissive"),
        QT_TRANSLATE_NOOP("ChannelType", "trans"), sRGB8),
    QVX_CHANNEL_(Reflection, "reflection", QT_TRANSLATE_NOOP("ChannelType", "Reflection"),
        QT_TRANSLATE_NOOP("ChannelType", "refl"), L8),
    QVX_CHANNEL_(Ior, "ior", QT_TRANSLATE_NOOP("ChannelType", "Ior"), QT_TRANSLATE_NOOP("ChannelType", "ior"), L8),
    QVX_CHANNEL_(Metallic, "metallic", QT_TRANSLATE_NOOP("ChannelType", "Metallic"),
        QT_TRANSLATE_NOOP("ChannelType", "metal"), L8),
    QVX_CHANNEL_(
        Normal, "normal", QT_TRANSLATE_NOOP("ChannelType", "Normal"), QT_TRANSLATE_NOOP("ChannelType", "nrm"), RGB16F),
    QVX_CHANNEL_(AO, "ambientOcclusion", QT_TRANSLATE_NOOP("ChannelType", "Ambient occlusion"),
        QT_TRANSLATE_NOOP("ChannelType", "ao"), L8),
    QVX_CHANNEL_(Diffuse, "diffuse", QT_TRANSLATE_NOOP("ChannelType", "Diffuse"),
        QT_TRANSLATE_NOOP("ChannelType", "diff"), sRGB8),
    QVX_CHANNEL_(Specularlevel, "specularlevel", QT_TRANSLATE_NOOP("ChannelType", "Specular level"),
        QT_TRANSLATE_NOOP("ChannelType", "s lvl"), L8),
    QVX_CHANNEL_(BlendingMask, "blendingmask", QT_TRANSLATE_NOOP("ChannelType", "Blending mask"),
        QT_TRANSLATE_NOOP("ChannelType", "mask"), L8),
    QVX_CHANNEL_(Scattering, "scattering", QT_TRANSLATE_NOOP("ChannelType", "Scattering"),
        QT_TRANSLATE_NOOP("ChannelType", "scatt"), L8),
    QVX_CHANNEL_(
        User0, "user0", QT_TRANSLATE_NOOP("ChannelType", "User0"), QT_TRANSLATE_NOOP("ChannelType", "user0"), L32F),
    QVX_CHANNEL_(
        User1, "user1", QT_TRANSLATE_NOOP("ChannelType", "User1"), QT_TRANSLATE_NOOP("ChannelType", "user1"), L32F),
    QVX_CHANNEL_(
        User2, "user2", QT_TRANSLATE_NOOP("ChannelType", "User2"), QT_TRANSLATE_NOOP("ChannelType", "user2"), L32F),
    QVX_CHANNEL_(
        User3, "user3", QT_TRANSLATE_NOOP("ChannelType", "User3"), QT_TRANSLATE_NOOP("ChannelType", "user3"), L32F),
    QVX_CHANNEL_(
        User4, "user4", QT_TRANSLATE_NOOP("ChannelType", "User4"), QT_TRANSLATE_NOOP("ChannelType", "user4"), L32F),
    QVX_CHANNEL_(
        User5, "user5", QT_TRANSLATE_NOOP("ChannelType", "User5"), QT_TRANSLATE_NOOP("ChannelType", "user5"), L32F),
    QVX_CHANNEL_(
        User6, "user6", QT_TRANSLATE_NOOP("ChannelType", "User6"), QT_TRANSLATE_NOOP("ChannelType", "user6"), L32F),
    QVX_CHANNEL_(
        User7, "user7", QT_TRANSLATE_NOOP("ChannelType", "User7"), QT_TRANSLATE_NOOP("ChannelType", "user7"), L32F),
};

#undef QVX_CHANNEL_

namespace {

// The same table in the form the flag helpers take.
struct ChannelNameTable
{
    // Keeps the row order of channelTypeTable, so entry i describes the same channel as row i.
    DataFlagName entries[channelTypeCount];
    ChannelNameTable()
    {
        for (int i = 0; i < channelTypeCount; ++i) {
            // The enumeration is signed, so the explicit cast turns its value into an unsigned
            // mask bit; the braces would not accept a narrowing conversion.
            entries[i] = { static_cast<std::uint32_t>(channelTypeTable[i].type), channelTypeTable[i].enumeratorName };
        }
    }
};

// The local static is built on the first call and shared by later ones; the language makes that
// first construction thread-safe.
const ChannelNameTable& channelNames()
{
    static const ChannelNameTable table;
    return table;
}

} // namespace

// Compares for equality rather than testing bits, so 0x2 finds Height while 0x3 finds nothing. The
// result points into the static table: it stays valid for the whole run and must not be freed.
const DataChannelTypeInfo* channelTypeInfo(std::uint32_t bit)
{
    for (const DataChannelTypeInfo& info : channelTypeTable) {
        if (static_cast<std::uint32_t>(info.type) == bit) {
            return &info;
        }
    }
    return nullptr;
}

// For example, 0x404000 gives "DataChannelType_Normal,DataChannelType_User0": Normal comes first
// because its row does, although its bit is the higher one.
std::string channelTypeNames(std::uint32_t mask)
{
    return joinFlagNames(channelNames().entries, mask);
}

// The reverse of channelTypeNames: "DataChannelType_Height,DataChannelType_AO" gives 0x2 |
// 0x800000 = 0x800002.
std::optional<std::uint32_t> channelTypesFromNames(std::string_view names)
{
    return flagMaskFromNames(channelNames().entries, names);
}

} // namespace PaintData
} // namespace Qvx
