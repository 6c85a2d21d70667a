// Channel transforms, the output pixel format and the dither mask of output maps. Expected values are worked out
// by hand from a texel and the channel's source, never from the matrices the code builds.

#include "export/src/ExportChannelMixing.h"

#include "datautils/tests/TextureSetDocument.h"
#include "export/src/ExportMaps.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <optional>

using namespace Qvx;
using DataUtilsTest::TextureSetDocument;

namespace {

// Document channel types are one bit each. The user channels continue upwards from 0x4000, which
// makes 0x8000 in the cases below user1.
constexpr uint32_t kBaseColor = 0x1, kHeight = 0x2, kDisplacement = 0x20, kRoughness = 0x80, kNormal = 0x400000;
constexpr uint32_t kUser0 = 0x4000;
// The cases set and clear this variable around single calls, so they pass only if the code under
// test reads it anew each time.
const char* const kSrgbVariable = "QVX_LIMNEX_SRGB_USER_CHANNEL_EXPORT";

// Describes an input without creating one: 7 is just a non-zero texture name, and no GL context is
// set up here. The internal format is the part the cases vary.
ResolvedInput texture(GLenum internalFormat)
{
    ResolvedInput input;
    input.texture = 7;
    input.desc.width = input.desc.height = 8;
    input.desc.internalFormat = internalFormat;
    return input;
}

// The source is written over the one given to `makeExportChannel` as a plain number, so that a
// value such as 7, for which the expected result is a fallback to R, can be tested too.
ExportData::DataExportChannel channelOf(const MapID& id, int channelSrc)
{
    ExportData::DataExportChannel c = makeExportChannel(id, ChannelSource::Red);
    c.channelSrc = PaintData::EnumBase(channelSrc);
    return c;
}

MapID documentChannel(uint32_t type)
{
    return MapID(MapIdType::DocumentChannel, type);
}

// Applies the transform to one texel: the five output components.
std::array<float, 5> apply(const ChannelTransform& t, std::array<float, 4> texel)
{
    // The texel is extended by a constant 1, so column 4 of the matrix acts as an offset. A signed
    // value 0.75 stored in 16 bits becomes 2 * 0.75 - 1 = 0.5 through a scale of 2 and an offset
    // of -1.
    const float in[5] = { texel[0], texel[1], texel[2], texel[3], 1.f };
    std::array<float, 5> out {};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            out[std::size_t(r)] += t.at(r, c) * in[c];
    return out;
}

// One channel put through the transform, with the component and flag it must produce.
// `destination` is what the call receives and `expectedDestination` where the value must land;
// they differ only for the out-of-range destination 9, which lands in component 0.
struct TransformCase
{
    const char* name;
    MapID source;
    int channelSrc;
    GLenum sourceFormat;
    int destination;
    GLenum combineFormat;
    // Unset and set to an empty string are different cases: the empty string already switches the
    // flag on.
    std::optional<const char*> variable; // the sRGB user-channel variable, when set
    std::array<float, 4> texel;
    float expected; // in the destination component
    int expectedDestination; // where the value lands
    int flag; // the sRGB flag of that component; all others 0
};

} // namespace

// Checks value, position and sRGB flag together for each case, because all three depend on the
// same source kind, component and target format. The two user channels added to the stack differ
// in format, so that only the sRGB one can react to the variable.
TEST(ExportChannelMixing, ChannelTransformsOfWorkedValuesAndEdges)
{
    TextureSetDocument doc; // main stack: basecolor sRGB8, height L16F
    doc.addChannel(doc.stack, int(kUser0), 0); // "sRGB8"
    doc.addChannel(doc.stack, 0x8000, 2); // user1, "RGB8"
    const MapID objectBaseColor(MapID::ObjectChannel { 55, int32_t(kBaseColor) });
    const MapID objectHeight(MapID::ObjectChannel { 55, int32_t(kHeight) });
    const std::array<float, 4> t { 0.2f, 0.4f, 0.6f, 0.8f };
    // With the texel above this is 0.0598 + 0.2348 + 0.0684 = 0.363.
    const float lum = 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f;
    // Signed channels change range with the formats. A 16-bit height of 0.3 stays 0.3 in an 8-bit
    // target but becomes 2 * 0.3 - 1 = -0.4 in a float one; a float height of -1 goes to (-1 + 1)
    // / 2 = 0 in 8 bits. The flag is -1 for a colour component of a colour channel going into an
    // 8-bit target; alpha, float targets and other kinds of source keep 0.
    const TransformCase cases[] = {
        { "basecolor luminance", documentChannel(kBaseColor), 4, GL_RGBA8, 0, GL_RGBA8, {}, t, lum, 0, -1 },
        { "basecolor alpha", documentChannel(kBaseColor), 3, GL_RGBA8, 3, GL_RGBA8, {}, t, 0.8f, 3, 0 },
        { "height L16 into 8 bits", documentChannel(kHeight), 0, GL_R16, 0, GL_RGBA8, {}, { 0.3f, 0, 0, 1 }, 0.3f, 0,
            0 },
        { "height float -1 into 8 bits", documentChannel(kHeight), 0, GL_R32F, 0, GL_RGBA8, {}, { -1.f, 0, 0, 1 }, 0.f,
            0, 0 },
        { "height float 1 into 8 bits", documentChannel(kHeight), 0, GL_R32F, 0, GL_RGBA8, {}, { 1.f, 0, 0, 1 }, 1.f, 0,
            0 },
        { "height L16 into float", documentChannel(kHeight), 0, GL_R16, 0, GL_RGBA32F, {}, { 0.3f, 0, 0, 1 }, -0.4f, 0,
            0 },
        { "displacement is signed", documentChannel(kDisplacement), 0, GL_R16, 1, GL_RGBA32F, {}, { 0.75f, 0, 0, 1 },
            0.5f, 1, 0 },
        { "roughness L8 luminance takes R", documentChannel(kRoughness), 4, GL_R8, 0, GL_RGBA8, {},
            { 0.7f, 0.1f, 0, 1 }, 0.7f, 0, 0 },
        { "two-component luminance takes R", documentChannel(kRoughness), 4, GL_RG8, 0, GL_RGBA8, {},
            { 0.7f, 0.1f, 0, 1 }, 0.7f, 0, 0 },
        { "basecolor into float has no flag", documentChannel(kBaseColor), 0, GL_RGBA8, 0, GL_RGBA32F, {}, t, 0.2f, 0,
            0 },
        { "alpha of a two-component source is component 3", documentChannel(kBaseColor), 3, GL_RG8, 3, GL_RGBA8, {},
            { 0.1f, 0.9f, 0.5f, 0.25f }, 0.25f, 3, 0 },
        { "G of a two-component source counts as alpha for sRGB", documentChannel(kBaseColor), 1, GL_RG8, 1, GL_RGBA8,
            {}, { 0.1f, 0.9f, 0.5f, 0.25f }, 0.9f, 1, 0 },
        { "G of a four-component colour source", documentChannel(kBaseColor), 1, GL_RGBA8, 1, GL_RGBA8, {}, t, 0.4f, 1,
            -1 },
        { "channelSrc 7 reads R", documentChannel(kBaseColor), 7, GL_RGBA8, 2, GL_RGBA8, {}, t, 0.2f, 2, -1 },
        { "destination 9 is R", documentChannel(kBaseColor), 2, GL_RGBA8, 9, GL_RGBA8, {}, t, 0.6f, 0, -1 },
        { "converted map gets no flag", MapID(QStringLiteral("Diffuse")), 0, GL_RGBA32F, 0, GL_RGBA8, {}, t, 0.2f, 0,
            0 },
        { "mesh map gets no flag", MapID(MapIdType::MeshMap, 1u), 0, GL_RGBA8, 0, GL_RGBA8, {}, t, 0.2f, 0, 0 },
        { "constant gets no flag", MapID(MapIdType::Constant, 1u), 0, GL_RGBA8, 0, GL_RGBA8, {}, t, 0.2f, 0, 0 },
        { "object basecolor is a colour channel", objectBaseColor, 0, GL_RGBA8, 0, GL_RGBA8, {}, t, 0.2f, 0, -1 },
        { "object height is signed", objectHeight, 0, GL_R32F, 0, GL_RGBA8, {}, { -1.f, 0, 0, 1 }, 0.f, 0, 0 },
        { "sRGB8 user channel without the variable", documentChannel(kUser0), 0, GL_RGBA8, 0, GL_RGBA8, {}, t, 0.2f, 0,
            0 },
        { "sRGB8 user channel with the variable empty", documentChannel(kUser0), 0, GL_RGBA8, 0, GL_RGBA8, "", t, 0.2f,
            0, -1 },
        { "sRGB8 user channel alpha", documentChannel(kUser0), 3, GL_RGBA8, 3, GL_RGBA8, "1", t, 0.8f, 3, 0 },
        { "sRGB8 user channel into float", documentChannel(kUser0), 0, GL_RGBA8, 0, GL_RGBA32F, "1", t, 0.2f, 0, 0 },
        { "RGB8 user channel with the variable", documentChannel(0x8000), 0, GL_RGBA8, 0, GL_RGBA8, "1", t, 0.2f, 0,
            0 },
        { "user channel the stack lacks", documentChannel(0x10000), 0, GL_RGBA8, 0, GL_RGBA8, "1", t, 0.2f, 0, 0 },
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.variable)
            qputenv(kSrgbVariable, QByteArray(*c.variable));
        // The stack is passed along because a user channel's format is known only from the
        // document: the type alone does not say whether it is sRGB8, RGB8 or absent.
        const ChannelTransform transform = computeChannelTransform(
            channelOf(c.source, c.channelSrc), doc.stack, texture(c.sourceFormat), c.destination, c.combineFormat);
        // Removed before the checks so that the next case starts without it.
        qunsetenv(kSrgbVariable);
        const std::array<float, 5> out = apply(transform, c.texel);
        // The components that were not addressed must be exactly as empty as expected, so a stray
        // coefficient or offset in another row fails as well as a wrong value.
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(out[std::size_t(r)], r == c.expectedDestination ? c.expected : 0.f, 1e-5f) << "row " << r;
        // The constant fifth component has to come out as 1, or offsets would be lost when
        // transforms are chained.
        EXPECT_NEAR(out[4], 1.f, 1e-6f);
        // The flags are indexed by output component, not by source component: colour read from R
        // into component 2 sets flag 2.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(transform.srgb[std::size_t(i)], i == c.expectedDestination ? c.flag : 0) << "flag " << i;
    }
}

// Takes source component 2 into destination 1. The matrix is stored column by column, so element
// (row, column) sits at column * 5 + row: the taken component is at 2 * 5 + 1 = 11 and the
// constant's own 1 at 4 * 5 + 4 = 24.
TEST(ExportChannelMixing, SelectionMatrixHasOneTakenComponent)
{
    const auto s = channelSelectionMatrix(2, 1);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const bool one = (r == 1 && c == 2) || (r == 4 && c == 4);
            EXPECT_EQ(s[std::size_t(c * 5 + r)], one ? 1.f : 0.f) << r << "," << c;
        }
}

// Checks which sources count towards the dither mask and which component type is reported for
// them. Height counts as well as the normal channel, the converted normal map and two of the mesh
// maps.
TEST(ExportChannelMixing, NormalSourcesOfEachKind)
{
    struct Source
    {
        MapID id;
        GLenum format;
    };
    // The position in this list is the bit number in the mask, so inserting a source shifts the
    // expected bits after it.
    const std::vector<Source> sources = {
        { documentChannel(kBaseColor), GL_RGBA8 }, // 0
        { documentChannel(kHeight), GL_R16 }, // 1
        { documentChannel(kNormal), GL_RGBA8 }, // 2
        { MapID(QStringLiteral("normal_directx")), GL_RGBA32F }, // 3
        { MapID(QStringLiteral("Diffuse")), GL_RGBA32F }, // 4
        { MapID(QStringLiteral("no such map")), GL_RGBA32F }, // 5
        { MapID(MapIdType::MeshMap, 3u), GL_RGBA16F }, // 6
        { MapID(MapIdType::MeshMap, 6u), GL_RGBA8 }, // 7
    };
    std::vector<ResolvedChannel> channels;
    for (const Source& s : sources)
        channels.push_back({ channelOf(s.id, 0), texture(s.format) });
    DitherSources d = normalSourcesMask(channels);
    EXPECT_TRUE(d.any);
    // Bits 1, 2, 3, 6 and 7 make 2 + 4 + 8 + 64 + 128 = 206. Base colour, the diffuse map and the
    // unknown name stay out, although the last two are float textures.
    EXPECT_EQ(d.mask, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 6) | (1u << 7));
    EXPECT_EQ(d.componentType, GLenum(GL_FLOAT)); // the converted normal map's; the half float ranks below it

    // All three are 16-bit, which shows that precision alone does not make a source count. Height
    // is among them as an object channel, and unlike the document's own height it is not counted.
    const std::vector<ResolvedChannel> none = { { channelOf(MapID(MapIdType::MeshMap, 1u), 0), texture(GL_R16) },
        { channelOf(MapID(MapID::ObjectChannel { 3, int32_t(kHeight) }), 0), texture(GL_R16) },
        { channelOf(MapID(MapIdType::Constant, 1u), 0), texture(GL_R16) } };
    d = normalSourcesMask(none);
    EXPECT_FALSE(d.any);
    EXPECT_EQ(d.mask, 0);
    EXPECT_FALSE(normalSourcesMask({}).any);
}

// Each case gives the extension, the requested depth and the input's type and component count,
// followed by the type and count expected for the file.
TEST(ExportChannelMixing, FilePixelFormatPerExtensionAndDepth)
{
    struct Case
    {
        const char* extension;
        uint32_t bitDepth;
        GLenum inputType;
        uint32_t count;
        GLenum type;
        uint32_t expectedCount;
    };
    // Depths 1, 2 and 3 ask for 8 bits, 16 bits and float, and override the input type in either
    // direction: a 16-bit input at depth 1 goes down to bytes. At depth 0 the byte input stays
    // bytes for "png" but becomes 16-bit for "psd", which also widens one component to four.
    const Case cases[] = {
        { "psd", 0, GL_UNSIGNED_BYTE, 1, GL_UNSIGNED_SHORT, 4 }, { "psd", 1, GL_FLOAT, 4, GL_UNSIGNED_BYTE, 4 },
        { "png", 0, GL_UNSIGNED_BYTE, 4, GL_UNSIGNED_BYTE, 4 }, { "png", 2, GL_UNSIGNED_BYTE, 4, GL_UNSIGNED_SHORT, 4 },
        { "png", 1, GL_UNSIGNED_SHORT, 4, GL_UNSIGNED_BYTE, 4 },
        { "png", 2, GL_UNSIGNED_BYTE, 1, GL_UNSIGNED_SHORT, 1 }, { "exr", 3, GL_UNSIGNED_BYTE, 4, GL_FLOAT, 4 },
        { "tga", 2, GL_UNSIGNED_BYTE, 4, GL_UNSIGNED_SHORT, 4 }, // the writer picks BGRA8
        { "tga", 3, GL_UNSIGNED_BYTE, 4, GL_FLOAT, 4 },
        { "xyz", 1, GL_UNSIGNED_BYTE, 4, GL_UNSIGNED_BYTE, 0 }, // unknown: no pixel format
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " depth " + std::to_string(c.bitDepth));
        ExportConfig parameters;
        parameters.extension() = QString::fromLatin1(c.extension);
        parameters.bitDepth = c.bitDepth;
        const OglUtils::OglFormatInfo f = exportPixelFormat(parameters, c.inputType, c.count);
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.count, c.expectedCount);
    }
}

// Follows one set of channels through three settings: an 8-bit file with dithering, the same file
// without it, and a 16-bit file. Only the height is more precise than 8 bits, so it alone decides
// the input type and the dither mask.
TEST(ExportChannelMixing, EightBitMapOfHeightAndColourIsCombinedAtTheHeightsPrecision)
{
    const std::vector<ResolvedChannel> channels = { { channelOf(documentChannel(kBaseColor), 0), texture(GL_RGBA8) },
        { channelOf(documentChannel(kHeight), 0), texture(GL_R16) },
        { channelOf(documentChannel(kBaseColor), 2), texture(GL_RGBA8) },
        { channelOf(documentChannel(kBaseColor), 3), texture(GL_RGBA8) } };
    ExportConfig parameters;
    parameters.extension() = QStringLiteral("png");
    parameters.bitDepth = 1;
    // `dithering` is left at its default here, and the expected mask holds only while that default
    // is on.
    OutputFormatDecision d = decideOutputFormat(parameters, channels);
    EXPECT_EQ(d.inputType, GLenum(GL_UNSIGNED_SHORT));
    EXPECT_EQ(d.channelCount, 4u);
    EXPECT_EQ(d.fileFormat.type, GLenum(GL_UNSIGNED_BYTE));
    // Combining keeps 16 bits although the file has 8, so the precision that dithering needs is
    // still there when the map is reduced.
    EXPECT_EQ(d.combineType, GLenum(GL_UNSIGNED_SHORT));
    // Bit 1 stands for the second entry of `channels`, the height; the three base colour entries
    // are not dithered.
    EXPECT_EQ(d.ditherMask, 0b0010);

    parameters.dithering = 0;
    // Without dithering the extra precision has no use, so the map is combined directly at the
    // file's 8 bits.
    d = decideOutputFormat(parameters, channels);
    EXPECT_EQ(d.combineType, GLenum(GL_UNSIGNED_BYTE));
    EXPECT_EQ(d.ditherMask, 0);

    parameters.dithering = 1;
    parameters.bitDepth = 2; // 16 bits keep the height's precision: nothing to dither
    d = decideOutputFormat(parameters, channels);
    EXPECT_EQ(d.fileFormat.type, GLenum(GL_UNSIGNED_SHORT));
    EXPECT_EQ(d.ditherMask, 0);
}

// The order is 0, unsigned byte, unsigned short, half float, unsigned int, float. It is strict, so
// a type is not less precise than itself.
TEST(ExportChannelMixing, PrecisionOrderOfComponentTypes)
{
    EXPECT_TRUE(isLessPrecise(GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT));
    EXPECT_TRUE(isLessPrecise(GL_UNSIGNED_SHORT, GL_HALF_FLOAT));
    EXPECT_FALSE(isLessPrecise(GL_HALF_FLOAT, GL_UNSIGNED_SHORT));
    EXPECT_TRUE(isLessPrecise(GL_HALF_FLOAT, GL_UNSIGNED_INT));
    EXPECT_TRUE(isLessPrecise(GL_UNSIGNED_INT, GL_FLOAT));
    EXPECT_FALSE(isLessPrecise(GL_FLOAT, GL_FLOAT));
    // The value 0 ranks below the smallest real type, so it can stand for "no type yet" when
    // looking for the most precise one.
    EXPECT_TRUE(isLessPrecise(0, GL_UNSIGNED_BYTE));
    EXPECT_TRUE(isIntegerComponentType(GL_UNSIGNED_SHORT));
    EXPECT_FALSE(isIntegerComponentType(GL_HALF_FLOAT));
}
