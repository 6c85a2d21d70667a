// Channel vocabularies and presenters, the channel and default-colour helpers, and the mesh maps of a texture
// set with the layer references that follow them.

#include "TextureSetDocument.h"
#include "datautils/src/ChannelPresenter.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/MeshMapReferences.h"
#include "datautils/src/ResourceLookup.h"
#include "paintdata/src/DataLayers.h"
#include "tavrelair/src/InputDescImage.h"

#include <QUndoStack>

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// One expected row per channel, each type being a single bit. The rows cover bits 0 to 27, so
// together they make 0x0FFFFFFF, the mask that other checks here treat as all channels.
struct ChannelRow
{
    // Kept unsigned so it matches the mask functions; the lookups that take an int get it through
    // a cast.
    uint32_t type;
    const char* identifier;
    const char* shortName;
    const char* longName;
    // Index into the texture format names checked further down: 0 is sRGB8, 1 L8, 3 L16, 5 L16F, 6
    // RGB16F and 7 L32F.
    int defaultFormat;
};

// Written out from the documented table, not from the code's.
const ChannelRow channelRows[] = {
    { 0x1, "basecolor", "color", "Base Color", 0 },
    { 0x2, "height", "height", "Height", 5 },
    { 0x4, "specular", "spec", "Specular", 0 },
    { 0x8, "opacity", "op", "Opacity", 1 },
    { 0x10, "emissive", "emiss", "Emissive", 0 },
    { 0x20, "displacement", "displ", "Displacement", 5 },
    { 0x40, "glossiness", "gloss", "Glossiness", 1 },
    { 0x80, "roughness", "rough", "Roughness", 1 },
    { 0x100, "anisotropylevel", "a lvl", "Anisotropy level", 1 },
    { 0x200, "anisotropyangle", "a angl", "Anisotropy angle", 3 },
    { 0x400, "transmissive", "trans", "Transmissive", 0 },
    { 0x800, "reflection", "refl", "Reflection", 1 },
    { 0x1000, "ior", "ior", "Ior", 1 },
    { 0x2000, "metallic", "metal", "Metallic", 1 },
    { 0x4000, "user0", "user0", "User0", 7 },
    { 0x8000, "user1", "user1", "User1", 7 },
    { 0x10000, "user2", "user2", "User2", 7 },
    { 0x20000, "user3", "user3", "User3", 7 },
    { 0x40000, "user4", "user4", "User4", 7 },
    { 0x80000, "user5", "user5", "User5", 7 },
    { 0x100000, "user6", "user6", "User6", 7 },
    { 0x200000, "user7", "user7", "User7", 7 },
    { 0x400000, "normal", "nrm", "Normal", 6 },
    { 0x800000, "ambientOcclusion", "ao", "Ambient occlusion", 1 },
    { 0x1000000, "diffuse", "diff", "Diffuse", 0 },
    { 0x2000000, "specularlevel", "s lvl", "Specular level", 1 },
    { 0x4000000, "blendingmask", "mask", "Blending mask", 1 },
    { 0x8000000, "scattering", "scatt", "Scattering", 1 },
};

// Builds the smallest input the usage and colour helpers can read. The identifier doubles as the
// label, so a message quoting either one shows the same text.
TavrelAir::InputDescImage imageInput(const char* identifier, const char* usageName = nullptr, const char* tag = "")
{
    TavrelAir::InputDescImage input;
    input.identifier = identifier;
    input.label = identifier;
    input.userTag = tag;
    // Without a usage name the list stays empty, and a usage can then be found through the
    // identifier alone.
    if (usageName)
        input.channelNames.push_back(usageName);
    return input;
}

} // namespace

// Takes each channel bit to its names and back, then tries masks and texts that match no single
// channel.
TEST(ChannelTypes, NamesIdentifiersAndFormats)
{
    for (const ChannelRow& row : channelRows) {
        SCOPED_TRACE(row.identifier);
        EXPECT_EQ(channelIdentifier(static_cast<int>(row.type)), QLatin1String(row.identifier));
        EXPECT_EQ(channelTypeName(row.type, true), row.shortName);
        EXPECT_EQ(channelTypeName(row.type, false), row.longName);
        EXPECT_EQ(channelTypeLabel(row.type, false), row.longName); // no translation installed
        EXPECT_EQ(ChannelPresenter::createForType(static_cast<int>(row.type)).defaultFormat(), row.defaultFormat);
        // Starts at the opposite of the expected result, so a function that never writes the flag
        // fails the check.
        bool ok = false;
        // Upper-casing the identifier shows that the reverse lookup ignores case, which matters
        // for the mixed-case "ambientOcclusion".
        EXPECT_EQ(channelTypeFromIdentifier(QString(row.identifier).toUpper(), &ok), static_cast<int>(row.type));
        EXPECT_TRUE(ok);
    }
    // Both the 28 known bits and all 32 bits count as every channel, so the upper four bits make
    // no difference to the name.
    for (uint32_t all : { 0x0FFFFFFFu, 0xFFFFFFFFu }) {
        EXPECT_EQ(channelTypeName(all, true), "all");
        EXPECT_EQ(channelTypeName(all, false), "All");
    }
    // 0x3 combines basecolor and height. Such a mask is no channel of its own, so its name and
    // identifier are empty instead of being those of its first bit.
    EXPECT_EQ(channelTypeName(0x3, true), QString());
    EXPECT_TRUE(QString(channelIdentifier(0)).isEmpty());
    EXPECT_TRUE(QString(channelIdentifier(0x3)).isEmpty());
    // A type that matches no channel still gets a usable default format, 1 (L8).
    EXPECT_EQ(ChannelPresenter::createForType(0x3).defaultFormat(), 1);

    // Identifiers are matched here, not display names: "base color" with its space fails, although
    // channelTypeFromName accepts it. A trailing 0 is tolerated, so "scattering0" gives 0x8000000.
    const struct
    {
        const char* text;
        int type;
        bool ok;
    } fromIdentifier[] = { { "Normal", 0x400000, true }, { "scattering0", 0x8000000, true },
        { "AMBIENTOCCLUSION", 0x800000, true }, { "base color", 0, false }, { "", 0, false } };
    for (const auto& c : fromIdentifier) {
        bool ok = !c.ok;
        EXPECT_EQ(channelTypeFromIdentifier(c.text, &ok), c.type) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // The flag is optional; a caller that needs only the type may pass null.
    EXPECT_EQ(channelTypeFromIdentifier("height", nullptr), 0x2);

    const char* formats[] = { "sRGB8", "L8", "RGB8", "L16", "RGB16", "L16F", "RGB16F", "L32F", "RGB32F" };
    // The position in the array is the format number, and parsing has to return it from the
    // lower-cased name as well.
    for (int f = 0; f < 9; ++f) {
        EXPECT_EQ(textureFormatName(f), QLatin1String(formats[f]));
        bool ok = false;
        EXPECT_EQ(parseTextureFormat(QString(formats[f]).toLower(), &ok), f);
        EXPECT_TRUE(ok);
    }
    // One past the last format and one below the first both give an empty name.
    EXPECT_TRUE(QString(textureFormatName(9)).isEmpty());
    EXPECT_TRUE(QString(textureFormatName(-1)).isEmpty());
    bool ok = true;
    // An unknown name returns 9, one past the last valid format, so the result must not be used as
    // a format before the flag has been read.
    EXPECT_EQ(parseTextureFormat("RGBA8", &ok), 9);
    EXPECT_FALSE(ok);
}

// Looks up display names and the names given to user channels, then checks what a presenter
// answers with a channel, without one, and after the stack has changed.
TEST(ChannelTypes, NamesTypedByUsersAndUserChannels)
{
    TextureSetDocument doc;
    doc.addChannel(doc.stack, 0x4000, 7, "Dirt");
    doc.addChannel(doc.stack, 0x10000, 7, "Scratches");
    // A type of 0 is not a failure by itself: "mask" gives 0 with the flag true, while "nothing"
    // gives 0 with the flag false. Note that "mask" is also the short name of 0x4000000, but that
    // bit is not what comes back.
    const struct
    {
        const char* text;
        // Names given to user channels live in the stack, so "Dirt" resolves to 0x4000 when the
        // stack is passed and fails when a null object stands in for it. Standard names need no
        // stack.
        bool withStack;
        int type;
        bool ok;
    } cases[] = {
        { "Base Color", false, 0x1, true },
        { "mask", false, 0, true },
        { "user 3", false, 0x20000, true },
        { "Specular Level", false, 0x2000000, true },
        { "basecolor", false, 0x1, true },
        { "dirt", true, 0x4000, true },
        { "SCRATCHES", true, 0x10000, true },
        { "Dirt", false, 0, false },
        { "nothing", true, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = !c.ok;
        EXPECT_EQ(channelTypeFromName(c.text, c.withStack ? doc.stack : Object(), &ok), c.type);
        EXPECT_EQ(ok, c.ok);
    }

    // A user name replaces both the label and the identifier, while the type label stays "User0".
    // Code that needs the fixed identifier of the type has to get it from channelIdentifier.
    const ChannelPresenter dirt = ChannelPresenter::createForType(0x4000, doc.stack);
    EXPECT_TRUE(dirt.hasUserName());
    EXPECT_EQ(dirt.label(), "Dirt");
    EXPECT_EQ(dirt.identifier(), "Dirt");
    EXPECT_EQ(dirt.shortLabel(), "dirt");
    EXPECT_EQ(dirt.typeLabel(), "User0");
    EXPECT_EQ(dirt.userChannelIndex(), 0);
    EXPECT_EQ(dirt.format(), 7);
    // The short label is the user name in lower case, cut to six characters: "Scratches" becomes
    // "scratc", and "Dirt" is short enough to stay whole.
    EXPECT_EQ(ChannelPresenter::createForType(0x10000, doc.stack).shortLabel(), "scratc");
    // The index counts bits from 0x4000, so 0x200000, seven places higher, is 7. A channel outside
    // the user range answers -1, which must not be used as an index.
    EXPECT_EQ(ChannelPresenter::createForType(0x200000).userChannelIndex(), 7);
    EXPECT_EQ(ChannelPresenter::createForType(0x2).userChannelIndex(), -1);

    // A presenter made from a type alone is valid and can name itself, but it has no channel
    // behind it.
    const ChannelPresenter height = ChannelPresenter::createForType(0x2);
    EXPECT_TRUE(height.isValid());
    EXPECT_FALSE(height.hasChannel());
    EXPECT_EQ(height.label(), "Height");
    EXPECT_EQ(height.identifier(), "height");
    // The format belongs to the channel of a stack, so asking for it without one throws;
    // defaultFormat is the call that works from the type alone.
    EXPECT_THROW(height.format(), DataException);

    // Resolved once, then kept, even when the stack's channels change afterwards.
    ChannelPresenter resolved = ChannelPresenter::createForType(0x2, doc.stack);
    // Fetched before the removal below, so that there is a channel to keep and a value to compare
    // with afterwards.
    const Object first = resolved.channel();
    EXPECT_TRUE(first.isValid());
    doc.stack.removeAt("channels", 1);
    EXPECT_EQ(resolved.channel(), first);
    // Moving carries the resolved channel along, and the format still reads 5, the one height has
    // by default.
    const ChannelPresenter moved = std::move(resolved);
    EXPECT_EQ(moved.format(), 5);

    // Creating from an object takes the type from the object itself. An object that is no channel,
    // such as the stack, gives type 0, and a null object gives an invalid presenter.
    const ChannelPresenter fromObject = ChannelPresenter::create(doc.stack.getObjectAt("channels", 0));
    EXPECT_EQ(fromObject.type(), 0x1);
    EXPECT_EQ(ChannelPresenter::create(doc.stack).type(), 0);
    EXPECT_FALSE(ChannelPresenter::create(Object()).isValid());
}

// Sorts the channel types into colour, RGB and height groups, then asks a small stack and a
// procedural which channels they hold.
TEST(DataHelpers, ChannelTests)
{
    const int colour[] = { 0x1, 0x4, 0x10, 0x400, 0x1000000 };
    // Lists what isRgbChannel rejects. Everything left out counts as RGB: the colour channels, but
    // also anisotropy angle (0x200), reflection (0x800), the user channels and normal. RGB is
    // therefore a wider group than colour.
    const int oneComponent[]
        = { 0, 0x2, 0x8, 0x20, 0x40, 0x80, 0x100, 0x1000, 0x2000, 0x800000, 0x2000000, 0x4000000, 0x8000000 };
    for (const ChannelRow& row : channelRows) {
        const int t = static_cast<int>(row.type);
        EXPECT_EQ(isColorChannel(t), std::count(std::begin(colour), std::end(colour), t) == 1) << row.identifier;
        EXPECT_EQ(isRgbChannel(t), std::count(std::begin(oneComponent), std::end(oneComponent), t) == 0)
            << row.identifier;
        EXPECT_EQ(isHeightChannel(t), t == 0x2 || t == 0x20) << row.identifier;
    }
    EXPECT_FALSE(isRgbChannel(0));
    // The test compares whole values, not bits: 0x3 contains height, a one-component channel, yet
    // counts as RGB because the combined value is not in the rejected list.
    EXPECT_TRUE(isRgbChannel(0x3));
    // In the order of the usage values; ambient occlusion (1), curvature (2) and thickness (5) are
    // the ones with a single component.
    const bool rgbMaps[] = { true, false, false, true, true, false, true };
    for (int u = 0; u < 7; ++u)
        EXPECT_EQ(isRgbMeshMap(static_cast<MeshMapUsage>(u)), rgbMaps[u]) << u;

    TextureSetDocument doc;
    // The fresh document's stack holds basecolor and height, 0x1 | 0x2 = 0x3.
    EXPECT_EQ(stackChannelTypes(doc.stack), 0x3u);
    // The complement stays within the 28 known bits: 0x0FFFFFFF without 0x3 is 0x0FFFFFFC, not
    // 0xFFFFFFFC.
    EXPECT_EQ(missingChannelTypes(doc.stack), 0xFFFFFFCu);
    EXPECT_EQ(stackChannels(doc.stack).size(), 2);
    EXPECT_TRUE(stackChannels(Object()).isEmpty());
    EXPECT_EQ(findChannel(doc.stack, 0x2).getIntValue("type"), 0x2);
    // A channel must match the whole type, so a mask finds nothing even though both of its
    // channels are in the stack.
    EXPECT_FALSE(findChannel(doc.stack, 0x3).isValid());
    EXPECT_TRUE(isStackChannelRgb(doc.stack, 0x1));
    EXPECT_FALSE(isStackChannelRgb(doc.stack, 0x2));
    // Height is float because of its format, 5 (L16F). A channel the stack lacks, or a null stack,
    // answers false here instead of throwing as ChannelPresenter::format does.
    EXPECT_TRUE(isStackChannelFloat(doc.stack, 0x2));
    EXPECT_FALSE(isStackChannelFloat(doc.stack, 0x80));
    EXPECT_FALSE(isStackChannelRgb(Object(), 0x1));

    // One output may feed several channels: 0x82 is height and roughness. The result joins all
    // outputs, 0x1 | 0x82 = 0x83.
    Object procedural = doc.context.createObject("DataProcedural");
    for (uint32_t types : { 0x1u, 0x82u }) {
        Struct output = doc.context.createStruct("DataProceduralOutput");
        output.setPrimitive("channelTypes", Primitive(types));
        procedural.appendStruct("outputs", output);
    }
    EXPECT_EQ(proceduralOutputsChannelTypes(procedural), 0x83u);
    // Started only now so that the single expected line can come from the call with a null
    // procedural and from nothing before it.
    LogCapture log;
    EXPECT_EQ(proceduralOutputsChannelTypes(Object()), 0u);
    EXPECT_EQ(log.lines().size(), 1);
}

// Checks that keys for special sources and for channel defaults stay distinct and ordered, then
// the colour each one stands for.
TEST(DataHelpers, UniformKeysAndDefaultColours)
{
    EXPECT_EQ(UniformValue::specialSource(1), stencilSourceKey);
    // Both keys hold the number 1 and differ only in their kind, so the kind has to take part in
    // the comparison.
    EXPECT_NE(UniformValue::specialSource(1), UniformValue::channelDefault(1));
    EXPECT_LT(transparentSourceKey, stencilSourceKey);
    // The kind is compared before the value: the stencil key holds 1 and still sorts before a
    // channel default of -1.
    EXPECT_LT(stencilSourceKey, UniformValue::channelDefault(-1));
    // A special source belongs to no channel and says so with -1, whereas a channel default
    // returns its own bits.
    EXPECT_EQ(transparentSourceKey.channelTypes(), -1);
    EXPECT_EQ(UniformValue::channelDefault(0x80).channelTypes(), 0x80);

    // Keys with no colour of their own come out black: the mask 0x3, the channel value -1 and the
    // unlisted source 7. User channel 0x200000 is white.
    const struct
    {
        UniformValue key;
        float r, g, b;
    } colours[] = {
        { transparentSourceKey, 1, 1, 1 },
        { stencilSourceKey, 1, 1, 1 },
        { UniformValue::channelDefault(0x1), 0.5f, 0.5f, 0.5f },
        { UniformValue::channelDefault(0x2), 0, 0, 0 },
        { UniformValue::channelDefault(0x4), 0.04f, 0.04f, 0.04f },
        { UniformValue::channelDefault(0x40), 0.7f, 0.7f, 0.7f },
        { UniformValue::channelDefault(0x80), 0.3f, 0.3f, 0.3f },
        { UniformValue::channelDefault(0x400000), 0.5f, 0.5f, 1 },
        { UniformValue::channelDefault(0x800000), 1, 1, 1 },
        { UniformValue::channelDefault(0x200000), 1, 1, 1 },
        { UniformValue::channelDefault(0x3), 0, 0, 0 },
        { UniformValue::channelDefault(-1), 0, 0, 0 },
        { UniformValue::specialSource(7), 0, 0, 0 },
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(std::to_string(c.key.alternative()) + ":" + std::to_string(c.key.value()));
        EXPECT_EQ(defaultUniformColor(c.key), PaintData::Float3(c.r, c.g, c.b));
    }
    EXPECT_EQ(defaultChannelColor(0x400000), PaintData::Float3(0.5f, 0.5f, 1));
}

TEST(DataHelpers, DefaultColourOfAPackageInput)
{
    LogCapture log;
    // Three integers are divided by 255, so (255,128,0) gives 1, about 0.502 and 0, while three
    // numbers with a decimal point are taken as they are. Hence (1.0,1.0,1.0) is white but (1,2,3)
    // is nearly black. Mixing both kinds gives no colour and a warning; text that is no number, or
    // has no defaultcolor entry, gives none silently.
    const struct
    {
        const char* tag;
        bool found;
        float r, g, b;
        bool warned;
    } cases[] = {
        { "defaultcolor=(255,128,0)", true, 1, 128 / 255.f, 0, false },
        { "DefaultColor = (0.2, 0.4, 0.6)", true, 0.2f, 0.4f, 0.6f, false },
        { "hint; defaultcolor=(1.0,1.0,1.0); x", true, 1, 1, 1, false },
        { "defaultcolor=(1.,.5,0.25)", true, 1, 0.5f, 0.25f, false },
        { "defaultcolor=(1,0.5,0)", false, 0, 0, 0, true },
        { "defaultcolor=(a,b,c)", false, 0, 0, 0, false },
        { "defaultcolor=(1.2.3,1,1)", false, 0, 0, 0, false },
        { "color=(1,1,1)", false, 0, 0, 0, false },
        // A later parenthesised entry keeps the colour (greedy captures would have swallowed it).
        { "defaultcolor=(1,2,3);range=(0,1)", true, 1 / 255.f, 2 / 255.f, 3 / 255.f, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::optional<PaintData::Float3> colour = parseDefaultColor(imageInput("tint", nullptr, c.tag));
        // Stops the test on a mismatch, because the value is dereferenced below and an empty
        // optional has none.
        ASSERT_EQ(colour.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(*colour, PaintData::Float3(c.r, c.g, c.b));
        }
        // One capture serves all cases, and the rows after the warning expect no lines again, so
        // reading the lines must also clear them.
        const QStringList lines = log.lines();
        EXPECT_EQ(lines.size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_EQ(lines[0],
                "Default color value of the input 'tint' couldn't be decoded: it mixes both integer and "
                "floating values (defaultcolor=(1,0.5,0))");
        }
    }
}

// Finds the mesh map an input asks for, first from the identifier text, then from an input's usage
// names, then from a package's list of inputs.
TEST(DataHelpers, MeshMapUsagesOfInputs)
{
    // The position is the usage value, 0 to 6.
    const char* identifiers[]
        = { "id", "ambient_occlusion", "curvature", "world_space_normals", "position", "thickness", "normal_base" };
    for (int u = 0; u < 7; ++u) {
        EXPECT_EQ(meshMapUsageIdentifier(static_cast<MeshMapUsage>(u)), identifiers[u]);
        MeshMapUsage usage = MeshMapUsage_Normal;
        EXPECT_TRUE(meshMapUsageFromIdentifier(QString(identifiers[u]).toUpper(), usage));
        EXPECT_EQ(usage, u);
    }
    MeshMapUsage usage = MeshMapUsage_ID;
    EXPECT_TRUE(meshMapUsageFromIdentifier("World_Space_Normals", usage));
    EXPECT_EQ(usage, MeshMapUsage_NormalWorldSpace);
    // The last usage answers to "normal_base"; plain "normal" is not one of the identifiers.
    EXPECT_FALSE(meshMapUsageFromIdentifier("normal", usage));
    EXPECT_EQ(meshMapUsageIdentifier(static_cast<MeshMapUsage>(7)), QString());

    // A usage name outranks the identifier: this input is called "id" but declares normalWS, so
    // the world space normal wins. The next input declares nothing and falls back to its
    // identifier.
    EXPECT_TRUE(meshMapUsageOfInput(imageInput("id", "normalWS"), usage));
    EXPECT_EQ(usage, MeshMapUsage_NormalWorldSpace);
    EXPECT_TRUE(meshMapUsageOfInput(imageInput("curvature"), usage));
    EXPECT_EQ(usage, MeshMapUsage_Curvature);
    EXPECT_TRUE(meshMapUsageOfInput(imageInput("x", "AMBIENTOCCLUSIONBASE"), usage));
    EXPECT_EQ(usage, MeshMapUsage_AmbientOcclusion);
    EXPECT_FALSE(meshMapUsageOfInput(imageInput("x", "baseColor"), usage));

    const TavrelAir::InputDescImage byUsage = imageInput("input_a", "thickness");
    TavrelAir::InputDescImage notImage = imageInput("position", "normalBase");
    // The list holds plain pointers, so the inputs must outlive it.
    const std::vector<const TavrelAir::InputDescBase*> inputs { &byUsage };
    // The identifier "input_a" says nothing about a map; the input has to be found in the list
    // first, and its usage name then gives thickness.
    EXPECT_TRUE(meshMapUsageOfPackageInput(inputs, "input_a", usage));
    EXPECT_EQ(usage, MeshMapUsage_Thickness);
    EXPECT_TRUE(meshMapUsageOfPackageInput(inputs, "position", usage)); // no such input: by the identifier
    EXPECT_EQ(usage, MeshMapUsage_Position);
    // Input identifiers are matched with their case, so "Input_A" is not "input_a". The fallback
    // then reads the text as a usage identifier, and it is none.
    EXPECT_FALSE(meshMapUsageOfPackageInput(inputs, "Input_A", usage));
}

// Ties each usage to the name used in its alias URL, which is a different vocabulary from the
// input identifiers.
TEST(MeshMaps, AliasesAndNames)
{
    const char* names[]
        = { "ID", "AmbientOcclusion", "Curvature", "NormalWorldSpace", "Position", "Thickness", "Normal" };
    for (int u = 0; u < 7; ++u) {
        EXPECT_EQ(meshMapAliasUrl(static_cast<MeshMapUsage>(u)), QString("resourcealias:") + names[u]);
        MeshMapUsage usage = MeshMapUsage_ID;
        EXPECT_TRUE(meshMapUsageFromName(names[u], &usage));
        EXPECT_EQ(usage, u);
    }
    // The name table does not follow the usage values: its first entry is Normal, which has value
    // 6. Search it by usage or name and never index it with a usage.
    EXPECT_EQ(kMeshMapUsageNames[0].usage, MeshMapUsage_Normal);
    EXPECT_EQ(meshMapAliasUrl(static_cast<MeshMapUsage>(7)), QString());
    MeshMapUsage untouched = MeshMapUsage_Position;
    // These names must match exactly, case included, and a failed lookup leaves the caller's value
    // as it was.
    EXPECT_FALSE(meshMapUsageFromName("normalworldspace", &untouched));
    EXPECT_FALSE(meshMapUsageFromName("Normal World Space", &untouched));
    EXPECT_EQ(untouched, MeshMapUsage_Position);
}

// Setting a map writes the new URL and then replaces the previous one in each bitmap that used it.
// A bitmap with another URL is left alone.
TEST(MeshMaps, SettingAMapRewritesTheLayersOfEveryStack)
{
    TextureSetDocument doc;
    QUndoStack stack;
    DataModifier modifier(&stack);
    MaterialPresenter material(doc.material);
    const Object aliasNormal = doc.addBitmapLayer(doc.stack, "resourcealias:Normal");
    const Object unusedStackNormal = doc.addBitmapLayer(doc.second, "resourcealias:Normal");
    const Object otherUrl = doc.addBitmapLayer(doc.stack, "resource://shelf/other.png");
    // Marked unused to show that the rewrite does not skip such a stack; its layer has to be right
    // if the stack is used again.
    MaterialStackPresenter(doc.second).setUsed(false);

    // An unset map still returns a URL, its alias, so use hasMeshMap and not an empty URL to tell
    // whether one is set.
    EXPECT_EQ(material.meshMapUrl(MeshMapUsage_Normal), "resourcealias:Normal");
    EXPECT_FALSE(material.hasMeshMap(MeshMapUsage_Normal));
    material.setMeshMapUrl("resource://project/normal.png", MeshMapUsage_Normal, &modifier);
    EXPECT_EQ(stack.count(), 3); // the map, then one per rewritten bitmap
    EXPECT_EQ(stack.text(0), "normalMapBitmap");
    EXPECT_TRUE(material.hasMeshMap(MeshMapUsage_Normal));
    EXPECT_EQ(TextureSetDocument::urlOf(aliasNormal), "resource://project/normal.png");
    EXPECT_EQ(TextureSetDocument::urlOf(unusedStackNormal), "resource://project/normal.png");
    EXPECT_EQ(TextureSetDocument::urlOf(otherUrl), "resource://shelf/other.png");

    material.setMeshMapUrl("resource://project/normal.png", MeshMapUsage_Normal, &modifier);
    EXPECT_EQ(stack.count(), 3); // unchanged: no command
    material.setMeshMapUrl("resource://project/normal2.png", MeshMapUsage_Normal, &modifier);
    // Three more commands: the map and the same two bitmaps. This time they are found by the
    // earlier project URL, since that has replaced the alias in them.
    EXPECT_EQ(stack.count(), 6);
    EXPECT_EQ(TextureSetDocument::urlOf(aliasNormal), "resource://project/normal2.png");
    // The map and the layers are separate commands, so one undo reverts only part of the change;
    // all six are undone here.
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(TextureSetDocument::urlOf(aliasNormal), "resourcealias:Normal");
    EXPECT_FALSE(material.hasMeshMap(MeshMapUsage_Normal));

    // An additional map: an entry appended, the alias stored for an empty URL.
    material.setMeshMapUrl("", MeshMapUsage_Curvature, nullptr);
    EXPECT_EQ(doc.material.arraySize("additionalMaps"), 1u);
    // Additional maps are found by the usage stored in the entry, and curvature is 2.
    EXPECT_EQ(doc.material.getStructAt("additionalMaps", 0).getPrimitive("usage").enumValue().value, 2);
    EXPECT_FALSE(material.hasMeshMap(MeshMapUsage_Curvature));
    material.setMeshMapUrl("resource://project/ao.png", MeshMapUsage_AmbientOcclusion, nullptr);
    EXPECT_EQ(material.meshMapUrl(MeshMapUsage_AmbientOcclusion), "resource://project/ao.png");
    // Still six after the undo loop, because a QUndoStack keeps undone commands, and counts them,
    // until a new one is pushed.
    EXPECT_EQ(stack.count(), 6); // without a modifier nothing is recorded
    const Object aoLayer = doc.addBitmapLayer(doc.stack, "resource://project/ao.png");
    material.setMeshMapUrl("resource://project/ao2.png", MeshMapUsage_AmbientOcclusion, &modifier);
    EXPECT_EQ(TextureSetDocument::urlOf(aoLayer), "resource://project/ao2.png");
    // Setting ambient occlusion again changes its own entry, so there are two: curvature and
    // ambient occlusion.
    EXPECT_EQ(doc.material.arraySize("additionalMaps"), 2u);

    // A null texture set: the alias, after one logged line per additional usage.
    LogCapture log;
    EXPECT_EQ(MaterialPresenter(Object()).meshMapUrl(MeshMapUsage_Thickness), "resourcealias:Thickness");
    EXPECT_EQ(log.lines().size(), 1);
}

// A new texture set's normal-map bitmap holds an empty URL: that is no map, so the presenter answers the alias,
// and setting a map rewrites the layers that follow the alias, not every bitmap without a URL.
TEST(MeshMaps, AnEmptyStoredUrlIsUnset)
{
    TextureSetDocument doc;
    Object made = createMaterial(doc.context, 7, "Made", QSize(8, 8));
    doc.document.appendObject("materials", made);
    MaterialPresenter material(made);
    ASSERT_TRUE(made.getObject("normalMapBitmap").isValid());
    EXPECT_EQ(made.getObject("normalMapBitmap").getByteArray("urlToBitmapRes"), ""); // the stored form stays
    EXPECT_EQ(material.meshMapUrl(MeshMapUsage_Normal), "resourcealias:Normal");
    EXPECT_FALSE(material.hasMeshMap(MeshMapUsage_Normal));

    // The entry is written by hand because setMeshMapUrl stores the alias when given an empty URL,
    // so it would not produce this form.
    Struct entry = doc.context.createStruct("DataAdditionalMap");
    entry.setPrimitive("usage", Primitive(PaintData::EnumBase(MeshMapUsage_AmbientOcclusion)));
    entry.setPrimitive("urlToBitmapRes", Primitive(std::string()));
    made.appendStruct("additionalMaps", entry);
    EXPECT_EQ(material.meshMapUrl(MeshMapUsage_AmbientOcclusion), "resourcealias:AmbientOcclusion");
    EXPECT_FALSE(material.hasMeshMap(MeshMapUsage_AmbientOcclusion));

    const Object stack = made.getObjectAt("stacks", 0);
    const Object followsAlias = doc.addBitmapLayer(stack, "resourcealias:Normal");
    // A bitmap with no URL equals the stored empty text. The rewrite has to search for the alias
    // instead, or this layer would wrongly receive the normal map.
    const Object noUrl = doc.addBitmapLayer(stack, "");
    QUndoStack undo;
    DataModifier modifier(&undo);
    material.setMeshMapUrl("", MeshMapUsage_Normal, &modifier);
    EXPECT_EQ(undo.count(), 0); // unset stays unset
    material.setMeshMapUrl("resource://project/normal.png", MeshMapUsage_Normal, &modifier);
    EXPECT_TRUE(material.hasMeshMap(MeshMapUsage_Normal));
    EXPECT_EQ(TextureSetDocument::urlOf(followsAlias), "resource://project/normal.png");
    EXPECT_EQ(TextureSetDocument::urlOf(noUrl), "");
}

// A layer changes texture set in two steps: its map URLs become aliases against the old set, then
// the aliases become the URLs of the new one.
TEST(MeshMaps, LayersMovingBetweenTextureSets)
{
    TextureSetDocument doc;
    MaterialPresenter(doc.material).setMeshMapUrl("resource://project/bodyThickness.png", MeshMapUsage_Thickness);
    MaterialPresenter(doc.other).setMeshMapUrl("resource://project/armThickness.png", MeshMapUsage_Thickness);
    const Object bitmap = doc.addBitmapLayer(doc.stack, "resource://project/bodyThickness.png");
    // Index -1 takes the last item, the layer just added around the bitmap.
    const Object layer = doc.stack.getObject("stack").getObjectAt("items", -1);
    ASSERT_TRUE(layer.is<PaintData::DataLayerColor>());

    // Needs the set the layer comes from, since a URL is recognised as a mesh map by comparing it
    // with that set's own maps.
    aliasLayerMeshMaps(layer, doc.material);
    EXPECT_EQ(TextureSetDocument::urlOf(bitmap), "resourcealias:Thickness");
    QUndoStack stack;
    DataModifier modifier(&stack);
    // The alias now resolves to the other set's thickness map, as one command for the one bitmap.
    updateLayerMeshMaps(layer, doc.other, &modifier);
    EXPECT_EQ(TextureSetDocument::urlOf(bitmap), "resource://project/armThickness.png");
    EXPECT_EQ(stack.count(), 1);
    aliasLayerMeshMaps(layer, doc.other);
    Object bare = doc.append(doc.document, "materials", "DataMaterial");
    updateLayerMeshMaps(layer, bare);
    EXPECT_EQ(TextureSetDocument::urlOf(bitmap), "resourcealias:Thickness"); // no map there: stays an alias
    updateLayerMeshMaps(Object(), doc.other); // nothing to walk
}

namespace {

// Stands for the resource model: records what it was asked and answers a token for one URL.
class FakeResourceLookup : public IResourceLookup
{
public:
    // Logs the call before deciding the answer, so lookups that find nothing are recorded as well.
    AbstractResource* findResourceByUrl(const QString& url, void* resourceContext, int mode) const override
    {
        asked.push_back({ url, resourceContext, mode });
        return url == known ? token : nullptr;
    }
    struct Call
    {
        QString url;
        void* context;
        int mode;
    };
    // Mutable because the interface's lookup is const and still has to record.
    mutable std::vector<Call> asked;
    QString known;
    // The address of a member gives a non-null pointer that is unique to this object, which is
    // enough for comparing.
    AbstractResource* token = reinterpret_cast<AbstractResource*>(&asked); // never dereferenced
};

} // namespace

// Follows a map's URL from the presenter to the installed lookup, and checks the context and mode
// that go with it.
TEST(MeshMaps, ResourceOfAMapIsLookedUpInTheDocumentsResourceContext)
{
    // Only the address matters: it has to come back unchanged as the context of the lookup.
    int resourceContext = 0;
    TextureSetDocument doc;
    doc.context.setUserData(&resourceContext);
    MaterialPresenter material(doc.material);
    EXPECT_EQ(material.meshMapResource(MeshMapUsage_Position), nullptr); // no resource model installed

    FakeResourceLookup lookup;
    lookup.known = "resource://project/position.png";
    // The lookup is installed globally while the object is local, so it must be removed before
    // this test ends.
    setResourceLookup(&lookup);
    EXPECT_EQ(material.meshMapResource(MeshMapUsage_Position), nullptr);
    material.setMeshMapUrl(lookup.known, MeshMapUsage_Position);
    EXPECT_EQ(material.meshMapResource(MeshMapUsage_Position), lookup.token);
    // Removed before the assertion below, which would leave the function on failure and keep a
    // pointer to a destroyed object installed.
    setResourceLookup(nullptr);
    // Two calls, not three, since the first request was made with no lookup installed. The check
    // also guards the indexing that follows.
    ASSERT_EQ(lookup.asked.size(), 2u);
    EXPECT_EQ(lookup.asked[0].url, "resourcealias:Position"); // an alias reaches the lookup like any URL
    EXPECT_EQ(lookup.asked[1].url, lookup.known);
    EXPECT_EQ(lookup.asked[1].context, &resourceContext);
    EXPECT_EQ(lookup.asked[1].mode, 1);
}
