#include "paintdata/src/DataChannelType.h"

#include <QtGlobal>

namespace Qvx {
namespace PaintData {

#define QVX_CHANNEL_(Name, identifier, label, shortLabel, format)                                                      \
    {                                                                                                                  \
        DataChannelType_##Name, "DataChannelType_" #Name, identifier, QT_TRANSLATE_NOOP("ChannelType", label),         \
            QT_TRANSLATE_NOOP("ChannelType", shortLabel), DataChannelFormat_##format                                   \
    }

const DataChannelTypeInfo channelTypeTable[channelTypeCount] = {
    QVX_CHANNEL_(BaseColor, "basecolor", "Base Color", "color", sRGB8),
    QVX_CHANNEL_(Height, "height", "Height", "height", L16F),
    QVX_CHANNEL_(Specular, "specular", "Specular", "spec", sRGB8),
    QVX_CHANNEL_(Opacity, "opacity", "Opacity", "op", L8),
    QVX_CHANNEL_(Emissive, "emissive", "Emissive", "emiss", sRGB8),
    QVX_CHANNEL_(Displacement, "displacement", "Displacement", "displ", L16F),
    QVX_CHANNEL_(Glossiness, "glossiness", "Glossiness", "gloss", L8),
    QVX_CHANNEL_(Roughness, "roughness", "Roughness", "rough", L8),
    QVX_CHANNEL_(Anisotropylevel, "anisotropylevel", "Anisotropy level", "a lvl", L8),
    QVX_CHANNEL_(Anisotropyangle, "anisotropyangle", "Anisotropy angle", "a angl", L16),
    QVX_CHANNEL_(Transmissive, "transmissive", "Transmissive", "trans", sRGB8),
    QVX_CHANNEL_(Reflection, "reflection", "Reflection", "refl", L8),
    QVX_CHANNEL_(Ior, "ior", "Ior", "ior", L8),
    QVX_CHANNEL_(Metallic, "metallic", "Metallic", "metal", L8),
    QVX_CHANNEL_(Normal, "normal", "Normal", "nrm", RGB16F),
    QVX_CHANNEL_(AO, "ambientOcclusion", "Ambient occlusion", "ao", L8),
    QVX_CHANNEL_(Diffuse, "diffuse", "Diffuse", "diff", sRGB8),
    QVX_CHANNEL_(Specularlevel, "specularlevel", "Specular level", "s lvl", L8),
    QVX_CHANNEL_(BlendingMask, "blendingmask", "Blending mask", "mask", L8),
    QVX_CHANNEL_(Scattering, "scattering", "Scattering", "scatt", L8),
    QVX_CHANNEL_(User0, "user0", "User0", "user0", L32F),
    QVX_CHANNEL_(User1, "user1", "User1", "user1", L32F),
    QVX_CHANNEL_(User2, "user2", "User2", "user2", L32F),
    QVX_CHANNEL_(User3, "user3", "User3", "user3", L32F),
    QVX_CHANNEL_(User4, "user4", "User4", "user4", L32F),
    QVX_CHANNEL_(User5, "user5", "User5", "user5", L32F),
    QVX_CHANNEL_(User6, "user6", "User6", "user6", L32F),
    QVX_CHANNEL_(User7, "user7", "User7", "user7", L32F),
};

#undef QVX_CHANNEL_

namespace {

// The same table in the form the flag helpers take.
struct ChannelNameTable
{
    DataFlagName entries[channelTypeCount];
    ChannelNameTable()
    {
        for (int i = 0; i < channelTypeCount; ++i) {
            entries[i] = { static_cast<std::uint32_t>(channelTypeTable[i].type), channelTypeTable[i].enumeratorName };
        }
    }
};

const ChannelNameTable& channelNames()
{
    static const ChannelNameTable table;
    return table;
}

} // namespace

const DataChannelTypeInfo* channelTypeInfo(std::uint32_t bit)
{
    for (const DataChannelTypeInfo& info : channelTypeTable) {
        if (static_cast<std::uint32_t>(info.type) == bit) {
            return &info;
        }
    }
    return nullptr;
}

std::string channelTypeNames(std::uint32_t mask)
{
    return joinFlagNames(channelNames().entries, mask);
}

std::optional<std::uint32_t> channelTypesFromNames(std::string_view names)
{
    return flagMaskFromNames(channelNames().entries, names);
}

} // namespace PaintData
} // namespace Qvx
