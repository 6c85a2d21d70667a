/*
 * Checks the numeric values, names, labels and formats of the paint data enumerations against
 * literal tables. Ordinary enumerations count from 0 and are converted between value and name in
 * both directions. Channel types are single bits instead: they are looked up one bit at a time and
 * combined into masks that are written as comma-separated names. Texture formats are queried by
 * plain integer, so values outside the enumeration are covered as well. The tests share no mutable
 * state and need no particular order.
 */
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/TextureFormat.h"

#include <gtest/gtest.h>
#include <string>

using namespace Qvx::PaintData;

namespace {

// Every enumerator name is its enumeration's name, an underscore and the value's name, counted from 0.
template <typename E> void expectNames(const char* enumeration, std::initializer_list<const char*> values)
{
    // The code is both the position in the list and the expected value: "L8" is second in
    // DataChannelFormat, so value 1 must be named DataChannelFormat_L8. Inserting a name in the
    // middle shifts all that follow.
    int code = 0;
    for (const char* value : values) {
        const std::string expected = std::string(enumeration) + "_" + value;
        EXPECT_EQ(enumeratorName(static_cast<E>(code)), expected);
        EXPECT_EQ(enumeratorFromName<E>(expected), std::optional<E>(static_cast<E>(code)));
        ++code;
    }
    // After the loop the code equals the length of the list, which makes it the first value past
    // the end: 9 for DataChannelFormat. That value and -1 must give an empty string, not null.
    EXPECT_EQ(DataEnumNames<E>::count, code) << enumeration;
    EXPECT_STREQ(enumeratorName(static_cast<E>(code)), "") << enumeration;
    EXPECT_STREQ(enumeratorName(static_cast<E>(-1)), "") << enumeration;
    // The lookup is case-sensitive: DataSourceMode has an enumerator ending in UNKNOWN, yet the
    // spelling Unknown must still be rejected.
    EXPECT_FALSE(enumeratorFromName<E>(std::string(enumeration) + "_Unknown").has_value());
}

} // namespace

TEST(Enumerations, NameTablesFollowTheValues)
{
    expectNames<DataChannelFormat>(
        "DataChannelFormat", { "sRGB8", "L8", "RGB8", "L16", "RGB16", "L16F", "RGB16F", "L32F", "RGB32F" });
    // These 32 names take the values 0 to 31, which is why the label test below uses 32 as its
    // invalid mode.
    expectNames<DataBlendingMode>("DataBlendingMode",
        { "Disable", "Replace", "Normal", "Darken", "Multiply", "ColorBurn", "LinearBurn", "Lighten", "Screen",
            "ColorDodge", "LinearDodge", "Overlay", "SoftLight", "HardLight", "VividLight", "LinearLight", "PinLight",
            "Difference", "Exclusion", "Tint", "Saturation", "Color", "Value", "Divide", "InverseDivide", "Passthru",
            "NM_Combine", "NM_Oriented", "NM_InverseOriented", "Subtract", "InverseSubtract", "AddSub" });
    // Short names such as None recur in several enumerations; the enumeration's name in front
    // keeps them apart.
    expectNames<DataMaskInitial>("DataMaskInitial", { "None", "All" });
    expectNames<DataColorSpace>(
        "DataColorSpace", { "Auto", "Linear", "sRGB", "Passthru", "SNorm", "NormalXYZRight", "NormalXYZLeft" });
    expectNames<DataAlphaType>("DataAlphaType", { "Auto", "Premultiplied", "Straight", "None" });
    expectNames<DataLevelsClamp>("DataLevelsClamp", { "None", "InputSaturate" });
    expectNames<DataBrushAlignment>("DataBrushAlignment", { "Camera", "Tangent", "UV", "TangentWrap", "CameraPlane" });
    expectNames<DataBrushFiltering>("DataBrushFiltering", { "HQ", "FastSharp" });
    expectNames<DataBrushSizeSpace>("DataBrushSizeSpace", { "Viewport", "Object", "Texture" });
    expectNames<DataEmitterPhysicsSource>("DataEmitterPhysicsSource", { "Camera", "NearPos" });
    expectNames<DataKeyType>("DataKeyType", { "Vertex", "BezierHandlePre", "BezierHandlePost" });
    // The values 2D and 3D could not be C++ identifiers by themselves; the prefix makes them
    // valid.
    expectNames<DataViewType>("DataViewType", { "2D", "3D" });
    expectNames<DataSourceMode>("DataSourceMode", { "UNKNOWN", "MATERIAL", "SINGLE_CHANNEL" });
    expectNames<DataAlphaMatte>("DataAlphaMatte", { "Passthru", "ExtractAlpha", "MatteWithDefaultColor" });
}

TEST(Enumerations, BlendingModeLabels)
{
    struct Case
    {
        DataBlendingMode mode;
        const char* label;
        const char* code;
    };
    // Labels are texts of their own and cannot be derived from the enumerator: Passthru reads
    // "Passthrough" and NM_Oriented reads "Normal map detail". A mode past the end gives two empty
    // strings.
    const Case cases[] = {
        { DataBlendingMode_Disable, "Disable", "Disa" },
        { DataBlendingMode_Darken, "Darken (Min)", "Drk" },
        { DataBlendingMode_LinearDodge, "Linear dodge (Add)", "Ldge" },
        { DataBlendingMode_Passthru, "Passthrough", "Pthr" },
        { DataBlendingMode_NM_Oriented, "Normal map detail", "NMdt" },
        { DataBlendingMode_InverseSubtract, "Inverse Subtract", "Isub" },
        { DataBlendingMode_AddSub, "Signed addition (AddSub)", "Sadd" },
        { static_cast<DataBlendingMode>(32), "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(blendingModeLabels(c.mode).label, c.label) << c.mode;
        EXPECT_STREQ(blendingModeLabels(c.mode).shortLabel, c.code) << c.mode;
    }
}

TEST(ChannelTypes, TwentyEightSingleBitsWithUserChannelsInTheMiddle)
{
    // User0 to User7 occupy bits 14 to 21, Normal follows at bit 22 and Scattering is bit 27. That
    // makes 14 channels below the user channels, 8 user channels and 6 above: 28 in all.
    EXPECT_EQ(DataChannelType_User0, 0x4000);
    EXPECT_EQ(DataChannelType_User3, 0x20000);
    EXPECT_EQ(DataChannelType_User7, 0x200000);
    EXPECT_EQ(DataChannelType_Normal, 0x400000);
    EXPECT_EQ(DataChannelType_Scattering, 0x8000000);

    // The table covers the 28 bits once each.
    std::uint32_t seen = 0;
    for (const DataChannelTypeInfo& info : channelTypeTable) {
        const auto bit = static_cast<std::uint32_t>(info.type);
        // Subtracting 1 flips the lowest set bit and those below it, so the result is 0 only if at
        // most one bit is set: 0x4000 & 0x3FFF is 0. A zero entry would pass this line but fail
        // the lookup below, which has no record for 0.
        EXPECT_EQ(bit & (bit - 1), 0u) << info.enumeratorName;
        EXPECT_EQ(seen & bit, 0u) << info.enumeratorName;
        seen |= bit;
        // The lookup must return the table's own entry, so the loop variable has to be a
        // reference; a copy would have another address.
        EXPECT_EQ(channelTypeInfo(bit), &info);
    }
    EXPECT_EQ(seen, allChannelTypes);

    // No bit, two bits at once, and bit 28, the first above the table, all give null: the lookup
    // takes exactly one known bit.
    EXPECT_EQ(channelTypeInfo(0), nullptr);
    EXPECT_EQ(channelTypeInfo(0x3), nullptr);
    EXPECT_EQ(channelTypeInfo(0x10000000), nullptr);
}

TEST(ChannelTypes, IdentifiersLabelsAndDefaultFormats)
{
    struct Case
    {
        std::uint32_t bit;
        const char* identifier;
        const char* label;
        const char* shortLabel;
        DataChannelFormat format;
    };
    // The identifier is not always the enumerator in lower case: AO has "ambientOcclusion", with a
    // capital in the middle. Default formats also differ between channels, for example L32F for a
    // user channel but L8 for AO.
    const Case cases[] = {
        { DataChannelType_BaseColor, "basecolor", "Base Color", "color", DataChannelFormat_sRGB8 },
        { DataChannelType_Height, "height", "Height", "height", DataChannelFormat_L16F },
        { DataChannelType_Anisotropyangle, "anisotropyangle", "Anisotropy angle", "a angl", DataChannelFormat_L16 },
        { DataChannelType_User5, "user5", "User5", "user5", DataChannelFormat_L32F },
        { DataChannelType_Normal, "normal", "Normal", "nrm", DataChannelFormat_RGB16F },
        { DataChannelType_AO, "ambientOcclusion", "Ambient occlusion", "ao", DataChannelFormat_L8 },
        { DataChannelType_Diffuse, "diffuse", "Diffuse", "diff", DataChannelFormat_sRGB8 },
        { DataChannelType_BlendingMask, "blendingmask", "Blending mask", "mask", DataChannelFormat_L8 },
    };
    for (const Case& c : cases) {
        const DataChannelTypeInfo* info = channelTypeInfo(c.bit);
        ASSERT_NE(info, nullptr) << c.identifier;
        EXPECT_STREQ(info->identifier, c.identifier);
        EXPECT_STREQ(info->label, c.label);
        EXPECT_STREQ(info->shortLabel, c.shortLabel);
        EXPECT_EQ(info->defaultFormat, c.format) << c.identifier;
    }
}

TEST(ChannelTypes, MasksAreSpelledInNameOrder)
{
    // The user channels come last here although their bits lie between those of Metallic and
    // Normal, so the spelling does not follow the bit values.
    const std::string all = "DataChannelType_BaseColor,DataChannelType_Height,DataChannelType_Specular,"
                            "DataChannelType_Opacity,DataChannelType_Emissive,DataChannelType_Displacement,"
                            "DataChannelType_Glossiness,DataChannelType_Roughness,DataChannelType_Anisotropylevel,"
                            "DataChannelType_Anisotropyangle,DataChannelType_Transmissive,DataChannelType_Reflection,"
                            "DataChannelType_Ior,DataChannelType_Metallic,DataChannelType_Normal,DataChannelType_AO,"
                            "DataChannelType_Diffuse,DataChannelType_Specularlevel,DataChannelType_BlendingMask,"
                            "DataChannelType_Scattering,DataChannelType_User0,DataChannelType_User1,"
                            "DataChannelType_User2,DataChannelType_User3,DataChannelType_User4,"
                            "DataChannelType_User5,DataChannelType_User6,DataChannelType_User7";
    EXPECT_EQ(channelTypeNames(allChannelTypes), all);
    // Bits 28 to 31 have no name and are dropped without an error, so the text is the same as for
    // the full valid mask.
    EXPECT_EQ(channelTypeNames(0xFFFFFFFFu), all);
    EXPECT_EQ(channelTypeNames(0), "");
    // User0 is 0x4000 and Normal 0x400000, yet Normal is written first. The order in which the
    // mask was combined has no effect.
    EXPECT_EQ(channelTypeNames(DataChannelType_User0 | DataChannelType_Normal | DataChannelType_Height),
        "DataChannelType_Height,DataChannelType_Normal,DataChannelType_User0");

    EXPECT_EQ(channelTypesFromNames(all), std::optional<std::uint32_t>(allChannelTypes));
    EXPECT_EQ(channelTypesFromNames("DataChannelType_AO"), std::optional<std::uint32_t>(0x800000u));
    // An empty text is a valid empty mask, so the result holds 0 and can be told apart from a
    // failed parse, which holds nothing.
    EXPECT_EQ(channelTypesFromNames(""), std::optional<std::uint32_t>(0u));
    // A single unknown part rejects the whole text instead of returning the bits read so far. The
    // channel's identifier is not accepted in place of the enumerator name, and a trailing comma
    // leaves an empty part that names nothing.
    EXPECT_FALSE(channelTypesFromNames("DataChannelType_AO,ambientOcclusion").has_value());
    EXPECT_FALSE(channelTypesFromNames("DataChannelType_AO,").has_value());
}

TEST(ProceduralWires, BitsAreNamedInValueOrder)
{
    // 0x11 is bits 0 and 4, which name Time and OutputSize. Unlike the channel masks, these names
    // follow the bits from lowest to highest.
    EXPECT_EQ(joinFlagNames(proceduralWireNames, 0x11), "DataProceduralWire_Time,DataProceduralWire_OutputSize");
    EXPECT_EQ(joinFlagNames(proceduralWireNames, 0x3F),
        "DataProceduralWire_Time,DataProceduralWire_Index,DataProceduralWire_Random,"
        "DataProceduralWire_RandomPerStroke,DataProceduralWire_OutputSize,DataProceduralWire_IndexStartRand");
    // 0x40 is the first bit above the six named ones and contributes no text.
    EXPECT_EQ(joinFlagNames(proceduralWireNames, 0x40), "");
}

TEST(TextureFormats, PropertiesOfEveryValue)
{
    struct Case
    {
        // A plain integer rather than the enumeration, so that the rows past the end and below
        // zero need no casts.
        std::int32_t format;
        const char* name;
        std::uint32_t bits;
        bool color;
        bool floating;
    };
    // Codes 0 to 8 match the order of DataChannelFormat. The depth is per component: RGB32F
    // reports 32, not 96. Even codes are colour and odd ones single-channel, while 5 to 8 are
    // floating.
    const Case cases[] = {
        { 0, "sRGB8", 8, true, false },
        { 1, "L8", 8, false, false },
        { 2, "RGB8", 8, true, false },
        { 3, "L16", 16, false, false },
        { 4, "RGB16", 16, true, false },
        { 5, "L16F", 16, false, true },
        { 6, "RGB16F", 16, true, true },
        { 7, "L32F", 32, false, true },
        { 8, "RGB32F", 32, true, true },
        // Outside the enumeration: no depth, not floating; colour by the lowest bit alone.
        { 9, "", 0, false, false },
        { 10, "", 0, true, false },
        { -1, "", 0, false, false },
        { -4, "", 0, true, false },
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(textureFormatName(c.format), c.name) << c.format;
        EXPECT_EQ(textureFormatBitDepth(c.format), c.bits) << c.format;
        // The colour answer alone does not show that a format exists: 10 and -4 are even and so
        // count as colour, although their name is empty and their depth is 0.
        EXPECT_EQ(isColorTextureFormat(c.format), c.color) << c.format;
        EXPECT_EQ(isFloatTextureFormat(c.format), c.floating) << c.format;
    }
}
