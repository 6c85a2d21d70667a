// Input resolution of output maps on real textures: rendered channels, fallbacks and their reasons, converted
// maps made once per writing step, mesh maps, constants, and the 2D view texture of a test delegate.

#include "export/src/ExportInputResolver.h"

#include "ExportGlFixture.h"
#include "LogCapture.h"
#include "RecordingRenderService.h"
#include "TestPrinters.h"
#include "datautils/tests/TextureSetDocument.h"
#include "export/src/ExportMaps.h"
#include "export/src/View2DTexture.h"
#include "renderservice/tests/FakeEngineResult.h"

#include <gtest/gtest.h>

using namespace Qvx;
using namespace ExportTest;
using DataUtilsTest::TextureSetDocument;

namespace {

constexpr uint32_t kBaseColor = 0x1, kHeight = 0x2, kRoughness = 0x80, kAmbientOcclusion = 0x800000;

// Id of a document channel, as opposed to a mesh map, constant or converted map with the same
// number.
MapID doc(uint32_t type)
{
    return MapID(MapIdType::DocumentChannel, type);
}
// Keeps the spelling it is given, which lets the tests name one converted map as "AO_Mixed" and
// "ao_mixed".
MapID converted(const char* id)
{
    return MapID(QString::fromLatin1(id));
}

// Builds an output map with one red-reading channel per source. A non-negative alphaSource appends
// one more channel that reads that component of the base colour; -1 leaves it out. The path comes
// from the uid, so the warnings name map 11 as 'm11'.
ExportMapEntry entry(uint64_t uid, std::initializer_list<MapID> sources, int alphaSource = -1)
{
    ExportMapEntry e;
    e.map.uid = uid;
    e.map.path = "m" + std::to_string(uid);
    for (const MapID& id : sources)
        e.map.channels.push_back(makeExportChannel(id, ChannelSource::Red));
    if (alphaSource >= 0)
        e.map.channels.push_back(makeExportChannel(doc(kBaseColor), ChannelSource::Value(alphaSource)));
    return e;
}

// 8 x 8 RGBA32F of one colour.
OglUtils::OglTextureDesc solidDesc()
{
    OglUtils::OglTextureDesc desc;
    desc.width = desc.height = 8;
    desc.internalFormat = GL_RGBA32F;
    return desc;
}
// 64 copies of one colour, the 8 x 8 texels that solidDesc() describes.
std::vector<float> solidPixels(std::array<float, 4> rgba)
{
    std::vector<float> pixels;
    for (int i = 0; i < 64; ++i)
        pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    return pixels;
}

// Puts a resolver on top of real textures without running the engine: prepare() builds the export
// job and stands in for the rendering step, and the tests then call the resolver directly. Each
// test calls prepare() before it touches the resolver.
class ExportInputResolverTest : public ExportGlTest
{
protected:
    // Builds the job, the rendered inputs, the mesh map and finally the resolver, in that order
    // because each step uses the one before. With aoMeshMap the project has an ambient occlusion
    // mesh map of 0.25; with renderInputs false no channel is rendered at all.
    void prepare(const ExportMapsDesc& maps, bool aoMeshMap = false, bool renderInputs = true)
    {
        ExportConfig parameters;
        parameters.extension() = QStringLiteral("png");
        parameters.resolutionLog2 = QSize(3, 3);
        // The job has worked out its required inputs by the time the constructor returns, and the
        // loop below reads them straight away.
        job = std::make_unique<MapsExportJob>(nullptr, maps, QStringLiteral("F"), document.stack, parameters);
        // Every required input is rendered: basecolor (0.2, 0.4, 0.6, 1), height 0.5.
        for (auto it = job->impl()->requiredInputs.cbegin(); it != job->impl()->requiredInputs.cend(); ++it) {
            // Two clearly different colours, so a test can tell from one texel whether it was
            // given the base colour or another channel.
            const std::array<float, 4> colour = it.value().channelType == kBaseColor
                ? std::array<float, 4> { 0.2f, 0.4f, 0.6f, 1.f }
                : std::array<float, 4> { 0.5f, 1.f, 0.f, 1.f };
            // Leaves `rendered` empty, which stands for a document whose channels gave no result.
            if (!renderInputs)
                break;
            // Owned by the fake result, which deletes it.
            const OglUtils::OglTexture t { OglUtils::createTexture(GL_TEXTURE_2D), solidDesc() };
            const std::vector<float> pixels = solidPixels(colour);
            t.setTextureData(pixels.data(), GL_RGBA);
            EngineTexture engineTexture { t.id, 8, 8, GL_RGBA32F };
            rendered.insert(it.value(),
                RenderResultPtr::create(std::make_unique<RenderServiceTest::FakeEngineResult>(3, engineTexture)));
        }
        ExportTextureSet set;
        set.sizeLog2 = QSize(3, 3);
        // The same blending value with which the GPU pass tests multiply the channel into the mesh
        // map.
        set.aoBlending = 4;
        if (aoMeshMap) {
            const std::vector<float> pixels = solidPixels({ 0.25f, 0.25f, 0.25f, 1.f });
            aoTexture = OGLHelpers::SharedTexture::create(
                OGLHelpers::SharedTextureHandle::create(solidDesc(), pixels.data(), GL_RGBA));
        }
        // Only ambient occlusion is ever reported as present, and only when aoTexture was made.
        // The callbacks read the member at call time, so they follow a later reset of it.
        set.hasMeshMap = [this](MeshMapUsage usage) { return usage == MeshMapUsage_AmbientOcclusion && aoTexture; };
        set.meshMap = [this](MeshMapUsage usage, int, int) {
            return usage == MeshMapUsage_AmbientOcclusion ? aoTexture : OGLHelpers::SharedTexture();
        };
        // Built from the job's internals and the rendered inputs, so both have to stay alive while
        // the resolver is in use.
        resolver = std::make_unique<ExportInputResolver>(job->impl(), rendered, set);
    }
    ExportConfig parameters(const char* extension = "png") const
    {
        ExportConfig c;
        c.extension() = QString::fromLatin1(extension);
        return c;
    }
    // Reads the whole texture back but returns one texel, which is enough because the sources here
    // are solid colours.
    std::array<float, 4> firstTexel(const ResolvedInput& input) const
    {
        const std::vector<float> t = readRgba(input.texture, int(input.desc.width), int(input.desc.height));
        return { t[0], t[1], t[2], t[3] };
    }
    // Lets go of the resolver before the things it was built from. The fallback test also calls
    // this after each case, so it must bear being run twice. Clearing `rendered` matters there:
    // results of an earlier case would otherwise hide that a later one has no inputs.
    void TearDown() override
    {
        resolver.reset();
        rendered.clear();
        aoTexture.reset();
    }

    TextureSetDocument document; // "Body": basecolor, height
    std::unique_ptr<MapsExportJob> job;
    RenderedInputs rendered;
    OGLHelpers::SharedTexture aoTexture;
    std::unique_ptr<ExportInputResolver> resolver;
};

} // namespace

// Three channels go in and four come out: the resolver appends a constant 1 as alpha, and this
// does not count as a fallback, so the outcome stays 1 and nothing is logged.
TEST_F(ExportInputResolverTest, AThreeChannelMapGainsAWhiteAlpha)
{
    const ExportMapEntry map = entry(11, { doc(kBaseColor), doc(kBaseColor), doc(kBaseColor) });
    prepare({ map });
    // Has to exist before the resolver runs, as it is meant to catch what is logged during the
    // call.
    LogCapture log(QStringLiteral("MapExporter"));
    const ChannelResolution r = resolver->resolveChannels(data(), map, parameters());
    EXPECT_EQ(r.outcome, 1);
    EXPECT_FALSE(r.allEmpty);
    ASSERT_EQ(r.channels.size(), 4u);
    EXPECT_EQ(firstTexel(r.channels[0].input), (std::array<float, 4> { 0.2f, 0.4f, 0.6f, 1.f }));
    EXPECT_EQ(mapIdOf(r.channels[3].channel), MapID(MapIdType::Constant, 1u));
    EXPECT_EQ(firstTexel(r.channels[3].input)[0], 1.f);
    EXPECT_TRUE(log.messages(LogSeverity::Warning).isEmpty());
}

TEST_F(ExportInputResolverTest, AMissingChannelIsReportedOncePerMap)
{
    // Map 11 needs the missing roughness twice and map 12 once. Two warnings are expected, not
    // three: repeats within a map are dropped, but another map is reported again. Outcome 2 marks
    // a map that was completed with a fallback.
    const ExportMapEntry a = entry(11, { doc(kRoughness), doc(kRoughness) });
    const ExportMapEntry b = entry(12, { doc(kRoughness) });
    prepare({ a, b });
    LogCapture log(QStringLiteral("MapExporter"));
    const ChannelResolution ra = resolver->resolveChannels(data(), a, parameters());
    const ChannelResolution rb = resolver->resolveChannels(data(), b, parameters());
    EXPECT_EQ(ra.outcome, 2);
    EXPECT_EQ(rb.outcome, 2);
    EXPECT_EQ(firstTexel(ra.channels[0].input)[0], 1.f); // roughness falls back to white
    EXPECT_EQ(log.messages(LogSeverity::Warning),
        QStringList({ "The input map 'Roughness' needed by the map 'm11' of the texture set 'Body' isn't available "
                      "because: 'Roughness' channel is missing in your texture set.",
            "The input map 'Roughness' needed by the map 'm12' of the texture set 'Body' isn't available because: "
            "'Roughness' channel is missing in your texture set." }));
}

TEST_F(ExportInputResolverTest, ConvertedMapsAreMadeOnceAndFailuresAreNotCached)
{
    // Each converted map is asked for by two output maps with different spellings, which must lead
    // to the same converted map.
    const ExportMapEntry ao1 = entry(11, { converted("AO_Mixed") });
    const ExportMapEntry ao2 = entry(12, { converted("ao_mixed") });
    const ExportMapEntry diffuse1 = entry(13, { converted("Diffuse") });
    const ExportMapEntry diffuse2 = entry(14, { converted("diffuse") });
    prepare({ ao1, ao2, diffuse1, diffuse2 }, true);
    LogCapture log(QStringLiteral("MapExporter"));
    const ChannelResolution first = resolver->resolveChannels(data(), ao1, parameters());
    const ChannelResolution second = resolver->resolveChannels(data(), ao2, parameters());
    EXPECT_EQ(first.outcome, 1);
    EXPECT_EQ(second.outcome, 1);
    // The generated AO is stored in 8 bits, so 0.25 becomes 64/255, about 0.251, hence the
    // tolerance of one step.
    EXPECT_NEAR(firstTexel(first.channels[0].input)[0], 0.25f, 1.f / 255.f); // the mesh map's AO
    EXPECT_EQ(
        resolver->resolveMap(data(), 11, converted("AO_Mixed"), parameters()).texture, first.channels[0].input.texture);

    // The document has base colour and height but no metallic channel, which the Diffuse
    // conversion needs. The resolver answers with an opaque black texture and the reason, not with
    // an empty input.
    const ResolvedInput black1 = resolver->resolveMap(data(), 13, converted("Diffuse"), parameters());
    EXPECT_EQ(resolver->lastError(),
        QStringLiteral("Your texture set needs a 'Metallic' channel to generate the 'Diffuse' map"));
    EXPECT_EQ(firstTexel(black1).at(0), 0.f);
    EXPECT_EQ(firstTexel(black1).at(3), 1.f);
    resolver->resolveMap(data(), 14, converted("diffuse"), parameters());
    EXPECT_FALSE(resolver->lastError().isEmpty()); // reported again: failures are not cached
    EXPECT_TRUE(log.messages(LogSeverity::Warning).isEmpty()); // only resolveChannels logs
}

TEST_F(ExportInputResolverTest, FallbacksAndTheirReasons)
{
    struct Case
    {
        const char* name;
        MapID source;
        bool aoMeshMap;
        bool renderInputs;
        QString reason;
        std::array<float, 4> texel;
    };
    // Labels are taken from MapID, so the expected messages follow a change of the label text.
    const QString aoLabel = MapID(MapIdType::MeshMap, 1u).label();
    // Each row gives the source, what the project offers, the expected reason and the texel of the
    // substitute. An empty reason means that the source was satisfied, as when the AO mesh map
    // steps in for a missing AO channel. The substitute suits the kind of map: white for occlusion
    // and roughness, (0.5, 0.5, 1) for normals, black for unknown maps.
    const Case cases[] = {
        { "missing AO channel with the AO mesh map", doc(kAmbientOcclusion), true, true, QString(),
            { 0.25f, 0.25f, 0.25f, 1 } },
        { "missing AO channel without it", doc(kAmbientOcclusion), false, true,
            QStringLiteral("'%1' map isn't set on your material").arg(aoLabel), { 1, 1, 1, 1 } },
        { "missing mesh map", MapID(MapIdType::MeshMap, 2u), false, true,
            QStringLiteral("'%1' map isn't set on your material").arg(MapID(MapIdType::MeshMap, 2u).label()),
            { 0.5f, 0.5f, 0.5f, 1 } },
        { "constant 0", MapID(MapIdType::Constant, 0u), false, true, QString(), { 0, 0, 0, 1 } },
        { "constant 7", MapID(MapIdType::Constant, 7u), false, true, QString(), { 0, 0, 0, 1 } },
        { "missing normal channel", doc(0x400000), false, true,
            QStringLiteral("'Normal' channel is missing in your texture set"), { 0.5f, 0.5f, 1, 1 } },
        { "missing object", MapID(MapID::ObjectChannel { 404, int32_t(kRoughness) }), false, true,
            QStringLiteral("object with uid 404 is missing in your texture set"), { 1, 1, 1, 1 } },
        { "unknown converted map", converted("Nope"), false, true,
            QStringLiteral("there is no converted map named 'Nope'"), { 0, 0, 0, 1 } },
        { "2D view without a delegate", converted("View_2D"), false, true,
            QStringLiteral("unexpected error during generation."), { 0, 0, 0, 1 } },
        { "mixed AO without channel or mesh map", converted("AO_Mixed"), false, true,
            QStringLiteral("project has no ambient occlusion channel or mesh map"), { 1, 1, 1, 1 } },
        { "normal map without any source", converted("Normal_OpenGL"), false, false,
            QStringLiteral("project has no height channel, no normal channel, and no additional normal map"),
            { 0.5f, 0.5f, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last row turns off the rendered inputs, since the document's height channel alone
        // would be a source for a normal map.
        prepare({ entry(11, { c.source }) }, c.aoMeshMap, c.renderInputs);
        const ResolvedInput input = resolver->resolveMap(data(), 11, c.source, parameters());
        EXPECT_EQ(resolver->lastError(), c.reason);
        // A failed source still gets a texture to sample; only lastError() tells the difference.
        ASSERT_NE(input.texture, 0u);
        const std::array<float, 4> got = firstTexel(input);
        // One 8-bit step of tolerance: a stored 0.5 reads back as 127/255 or 128/255.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[std::size_t(i)], c.texel[std::size_t(i)], 1.f / 255.f) << i;
        // The next prepare() replaces the job first, so the old resolver has to be gone by then.
        TearDown();
    }
}

TEST_F(ExportInputResolverTest, AMapOfConstantsIsAllEmpty)
{
    // Constants count as empty however they are valued, yet the outcome is still 1, as none of
    // them is a failure. Two channels stay two: no alpha is added here, unlike in the
    // three-channel map.
    const ExportMapEntry map = entry(11, { MapID(MapIdType::Constant, 1u), MapID(MapIdType::Constant, 0u) });
    prepare({ map });
    const ChannelResolution r = resolver->resolveChannels(data(), map, parameters());
    EXPECT_TRUE(r.allEmpty);
    EXPECT_EQ(r.outcome, 1);
    EXPECT_EQ(r.channels.size(), 2u);
}

TEST_F(ExportInputResolverTest, AFormatWithoutAlphaResolvesTheMapWithoutItsAlpha)
{
    // The inputs were collected without the alpha ppm cannot store; resolving the full map would miss it.
    const ExportMapEntry map = entry(11, { doc(kBaseColor), doc(kBaseColor), doc(kBaseColor) }, ChannelSource::Alpha);
    prepare({ map });
    // prepare() builds the job for png, so the extension is changed here as well as in the
    // parameters passed to resolveChannels().
    job->impl()->parameters.extension() = QStringLiteral("ppm");
    LogCapture log(QStringLiteral("MapExporter"));
    const ChannelResolution r = resolver->resolveChannels(data(), map, parameters("ppm"));
    EXPECT_EQ(r.outcome, 1);
    ASSERT_EQ(r.channels.size(), 4u); // three channels and the white alpha
    // The count alone proves little, since the map had four channels to begin with. The constant
    // in the last place shows that the base colour's alpha was dropped and the white one added.
    EXPECT_EQ(mapIdOf(r.channels[3].channel), MapID(MapIdType::Constant, 1u));
    EXPECT_TRUE(log.messages(LogSeverity::Warning).isEmpty());
}

namespace {

// Draws a known pattern: the left half of the target red.
class PatternDelegate : public View2DRenderDelegate
{
public:
    // Notes what it was called with before the early return, so a case that draws nothing can
    // still check the arguments.
    void render(OglUtils::OglContextData& context, const OglUtils::OglTexture& target, uint64_t sceneMaterialUid,
        View2DTextures& textures) override
    {
        seenUid = sceneMaterialUid;
        seenTarget = target.id;
        seenLabel = textures.label;
        if (!draw)
            return;
        // The scissor keeps the clear to the left half, columns 0 to 3 of 8. It is switched off
        // again because it is global GL state and would clip later clears and draws.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, GLsizei(target.desc.width / 2), GLsizei(target.desc.height));
        context.clear({ { 1.f, 0.f, 0.f, 1.f } }, 1.f, GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    bool draw = true;
    uint64_t seenUid = 0;
    GLuint seenTarget = 0;
    QString seenLabel;
};

} // namespace

TEST_F(ExportInputResolverTest, TheViewTextureIsClearedDrawnAndPadded)
{
    struct Case
    {
        uint32_t bitDepth;
        uint32_t padding;
        bool draw;
        GLint format;
        int32_t kind, width;
    };
    // Bit depth selects the target format, 2 for RGBA16 and 1 for RGBA8. The padding setting
    // becomes a kind and a width: 2 gives kind 2 with width 16, 0 gives kind 0 with width 0, and 4
    // gives kind 2 with width -1. The last row draws nothing, which leaves the cleared target to
    // be seen.
    const Case cases[] = {
        { 2, 2, true, GL_RGBA16, 2, 16 },
        { 1, 0, true, GL_RGBA8, 0, 0 },
        { 1, 4, false, GL_RGBA8, 2, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitDepth * 10 + c.padding);
        // Made anew for each case, so its records hold this case's padding call at index 0.
        RecordingRenderService service;
        PatternDelegate delegate;
        delegate.draw = c.draw;
        View2DTextures textures;
        textures.label = QStringLiteral("Main");
        View2DRequest request;
        request.parameters.extension() = QStringLiteral("png");
        request.parameters.bitDepth = c.bitDepth;
        request.parameters.padding = c.padding;
        request.width = request.height = 8;
        request.sizeLog2 = QSize(3, 3);
        request.textureSetUid = 55;
        request.sceneMaterialUid = 101;
        // The request holds plain pointers to these locals, which therefore have to outlive the
        // renderViewTexture() call.
        request.delegate = &delegate;
        request.textures = &textures;
        const OglUtils::OglAutoTexture padded = renderViewTexture(data(), request);
        EXPECT_NE(padded.id(), 0u);
        EXPECT_EQ(delegate.seenUid, 101u);
        EXPECT_EQ(delegate.seenLabel, QStringLiteral("Main"));
        // Exactly one padding call is expected, and the checks below index its record.
        ASSERT_EQ(service.record.paddings.size(), 1u);
        EXPECT_EQ(GLuint(service.record.paddings[0].passThrough[0]), delegate.seenTarget);
        // The engine's padding reads the texture's size and format from the other two words.
        EXPECT_EQ(service.record.paddings[0].passThrough[1], 8u | (8ull << 32));
        EXPECT_EQ(GLint(service.record.paddings[0].passThrough[2]), c.format);
        // The padding is keyed by the texture set's uid, 55, while the delegate was handed the
        // scene material's, 101. Different numbers make a mix-up visible.
        EXPECT_EQ(service.record.paddings[0].materialUid, 55u);
        EXPECT_EQ(service.record.paddings[0].request.resolutionLog2, (std::array<int32_t, 2> { { 3, 3 } }));
        EXPECT_EQ(service.record.paddingOptions[0].option1, c.kind);
        EXPECT_EQ(service.record.paddingOptions[0].option2, c.width);
        EXPECT_EQ(service.record.paddedFormats[0], c.format);
        const std::vector<float>& pixels = service.record.paddedPixels[0];
        // Looks at the first row only, as the pattern changes along x and not along y.
        for (int x = 0; x < 8; ++x) {
            const float red = c.draw && x < 4 ? 1.f : 0.f;
            EXPECT_EQ(pixels[std::size_t(x * 4)], red) << x;
            EXPECT_EQ(pixels[std::size_t(x * 4 + 1)], 0.f) << x;
            EXPECT_EQ(pixels[std::size_t(x * 4 + 3)], 1.f) << x; // opaque: the clear colour where nothing is drawn
        }
    }
}

TEST(View2DTextures, MeshMapSlotsAreMadeOnFirstUse)
{
    View2DTextures textures;
    int made = 0;
    // Usage 6 lands in slot 3, the slot queried below. Registering stores the function without
    // running it, so `made` stays 0 until meshMap(3) asks for the texture.
    textures.setMeshMapSlot(view2DSlotOfMeshMap(6), [&] {
        ++made;
        return OGLHelpers::SharedTexture();
    });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(textures.hasMeshMapSlot(3));
    textures.meshMap(3);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(textures.hasMeshMapSlot(0));
    // Indexed by usage, giving the slot: usage 0 goes to slot 2, usage 6 to slot 3. The seven
    // slots are all different, so no two mesh maps share one, and usage 7, past the end, gives -1.
    const int expectedSlots[] = { 2, 0, 1, 4, 5, 6, 3 };
    for (int usage = 0; usage < 7; ++usage)
        EXPECT_EQ(view2DSlotOfMeshMap(usage), expectedSlots[usage]) << usage;
    EXPECT_EQ(view2DSlotOfMeshMap(7), -1);
}
