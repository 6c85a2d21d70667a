// The procedural mirror on real packages rendered by the OpenGL procedural engine: the graph instance kept for
// an unchanged URL, the outputs and bindings resolved against the graph's description, the values pushed
// before a render, the requested outputs uploaded into engine surfaces, and a render read back against the
// CPU engine's render of the same graph.
#include "paintengine/src/mirrors/EngineProcedural.h"

#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/core/EngineLogChannels.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineProceduralInputsSource.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineSourceUniform.h"
#include "paintengine/src/mirrors/TweakBindingDynamic.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/ProceduralGraphFixture.h"
#include "resources/src/LockedInstance.h"
#include "resources/src/TavrelImageRender.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputInstanceNumerical.h"

#include <QImage>
#include <QProcess>
#include <boost/functional/hash.hpp>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;
using namespace EngineProceduralBindingTypes;
using Test::ProceduralGraphTest;

// A disc of adjustable hardness, a flat grey in one byte per pixel, and inputs of every binding kind.
const char* kProbeGraph = R"(tavrel-graph 1
package probe
graph probe/probe
input 1 0 hardness 0.5
input 2 8 $outputsize 4 4
input 4 5 mesh_position
input 5 5 photo
input 6 4 $randomseed 0
input 7 6 label
node disc shape @1
node grey uniform 0.25 0.25 0.25 1
output 3 shape image disc 0
output 8 Mask image grey 12
output 9 level mean disc
)";

// The disc's grey at the centre of pixel (x, y) of an n x n image.
float discAt(int x, int y, int n, float hardness)
{
    const float u = (x + 0.5f) / n - 0.5f, v = (y + 0.5f) / n - 0.5f;
    const float r = 2.f * std::sqrt(u * u + v * v);
    return r <= hardness ? 1.f : (r >= 1.f ? 0.f : (1.f - r) / (1.f - hardness));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the procedural's records.
class RecordingOwner : public EngineObjectBase
{
public:
    explicit RecordingOwner(DataObjectBase* snapshot)
        : EngineObjectBase(nullptr, snapshot)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { }
    void pushChange(const MemberChange& change) override { received.push_back(change); }
    std::vector<MemberChange> received;
};

template <typename Tweak, typename V> void addTweak(DataProcedural& d, const std::string& identifier, V value)
{
    static uint64_t nextUid = 100; // every tweak a document object of its own
    auto t = std::make_unique<Tweak>();
    t->uid = nextUid++;
    t->identifier = identifier;
    t->value = value;
    d.tweaks.pushBack(std::move(t));
}

DataProceduralOutput output(const std::string& identifier, uint32_t channels, const std::string& alpha = {})
{
    DataProceduralOutput o;
    o.identifier = identifier;
    o.identifierAlpha = alpha;
    o.channelTypes = channels;
    return o;
}

class EngineProceduralTest : public ProceduralGraphTest
{
protected:
    // The mirror of `data`, registered under `parent` (the recording owner when none).
    std::unique_ptr<EngineProcedural> mirror(DataProcedural& data, EngineObjectBase* parent = nullptr)
    {
        EngineObjectBase* made = objects.create(parent ? parent : &owner, &data, 0);
        auto* p = dynamic_cast<EngineProcedural*>(made);
        EXPECT_NE(p, nullptr);
        return std::unique_ptr<EngineProcedural>(p);
    }
    template <typename D> void commit(EngineObjectBase& m, const D& edited, uint32_t field)
    {
        const MemberEntry entry { D::staticDescriptor(), field };
        m.applyChanges(objects, nullptr, &entry, 1, edited);
    }
    void drop(std::unique_ptr<EngineProcedural>& p)
    {
        registry.removeSubtree(p.get(), objects);
        p.reset();
    }
    // Level 0 of a surface's texture as floats, four per texel, GL row 0 first.
    std::vector<float> texels(const EngineSurfaceRef& s) { return readRgba(s->texture().texture()); }

    DataObjectBase ownerCopy;
    RecordingOwner owner { &ownerCopy };
};

TEST_F(EngineProceduralTest, TheSameUrlKeepsTheInstanceAndItsValuesAndAnUndecodableOneIsLogged)
{
    DataProcedural data;
    data.uid = 7;
    data.urlToTvsRes = shelf.add("probe", kProbeGraph);
    addTweak<DataTweakFloat>(data, "hardness", 0.75f);
    auto p = mirror(data);
    ASSERT_TRUE(p->graph());
    EXPECT_EQ(p->tweakMirrors().size(), 1u);
    Tavrels::TavrelsPool::InstanceEntry* entry = p->graph()->entry();
    {
        Tavrels::LockedInstance locked(*p->graph());
        auto* hardness = static_cast<TavrelAir::InputInstanceNumerical<float>*>(locked->inputs[0]);
        hardness->value = 0.125f;
    }

    DataProcedural same = data;
    commit(*p, same, EngineProcedural::UrlToTvsRes);
    ASSERT_TRUE(p->graph());
    EXPECT_EQ(p->graph()->entry(), entry);
    {
        Tavrels::LockedInstance locked(*p->graph());
        EXPECT_EQ(static_cast<TavrelAir::InputInstanceNumerical<float>*>(locked->inputs[0])->value, 0.125f);
    }
    ASSERT_FALSE(owner.received.empty());
    EXPECT_EQ(owner.received.back().keepMask, 0);
    EXPECT_EQ(owner.received.back().channelMask(), -1);

    ResourcesTest::LogCapture log(EngineLogChannels::kEngineProcedural);
    DataProcedural missing = data;
    missing.urlToTvsRes = "tvres://shelf/nowhere.tvar/nothing";
    owner.received.clear();
    commit(*p, missing, EngineProcedural::UrlToTvsRes);
    EXPECT_EQ(p->graph(), nullptr);
    EXPECT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(log.messages(LogSeverity::Error),
        QStringList { QStringLiteral("Failed to decode Tavrel.\ntvres://shelf/nowhere.tvar/nothing") });

    // Back to the package: a new instance.
    commit(*p, same, EngineProcedural::UrlToTvsRes);
    EXPECT_TRUE(p->graph());
    drop(p);
}

// Outputs resolved by identifier (the procedural-wide alpha ignoring case, the rest exactly), bindings bound in
// input order with the caller's shadowing the document's, unbound mesh maps getting an image of their own.
TEST_F(EngineProceduralTest, BindingsFollowTheGraphsInputsAndOutputs)
{
    DataProcedural data;
    data.uid = 7;
    data.urlToTvsRes = shelf.add("probe", kProbeGraph);
    data.outputIdentifierAlpha = "MASK";
    data.outputs.push_back(output("shape", DataChannelType_BaseColor));
    data.outputs.push_back(output("Shape", DataChannelType_Roughness)); // identifiers match exactly
    data.outputs.push_back(output("Mask", DataChannelType_Height));
    data.outputs.push_back(output("shape", DataChannelType_Metallic, "shape"));
    data.outputs.push_back(output("level", DataChannelType_Opacity)); // not an image
    data.monoChannelOutputIndex = 2;
    addTweak<DataTweakInt2>(data, "$outputsize", Int2(9, 9));
    addTweak<DataTweakFloat>(data, "hardness", 0.75f);
    addTweak<DataTweakFloat>(data, "$randomseed", 3.f); // the input is an integer
    addTweak<DataTweakByteArray>(data, "label", std::string("tiles"));

    // A texture set above a compositing owner gives the mesh maps its key.
    DataMaterial materialCopy;
    materialCopy.uid = 40;
    materialCopy.sceneMaterialUID = 0x1234567890ull;
    EngineMaterial material(nullptr, &materialCopy);
    DataObjectBase layerCopy;
    layerCopy.uid = 41;
    Testing::TestCompositing layer(&material, &layerCopy);

    ResourcesTest::LogCapture log(EngineLogChannels::kEngineProcedural);
    auto p = mirror(data, &layer);
    ASSERT_TRUE(p->graph());
    TweakOutputSize size("$outputsize");
    size.value = Int2(4, 4);
    EngineProcedural::RenderSetup setup;
    p->collectBindings(setup, { size.slot() });

    EXPECT_EQ(log.messages(LogSeverity::Error),
        (QStringList { QStringLiteral("Output identifier 'Shape' not found."),
            QStringLiteral("Output identifier 'level' not found.") }));
    struct Expected
    {
        uint32_t channels, uid;
        bool hasAlpha;
        uint32_t alphaUid;
        int32_t format;
    };
    const Expected expected[] = {
        { DataChannelType_BaseColor, 3, true, 8, 0 },
        { DataChannelType_Height, 8, false, 0, 12 }, // the alpha output itself has none
        { DataChannelType_Metallic, 3, true, 3, 0 }, // its own alpha replaces the procedural's
    };
    ASSERT_EQ(setup.outputs.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(setup.outputs[i].channelTypes, expected[i].channels);
        EXPECT_EQ(setup.outputs[i].outputUid, expected[i].uid);
        EXPECT_EQ(setup.outputs[i].hasAlpha, expected[i].hasAlpha);
        if (expected[i].hasAlpha) {
            EXPECT_EQ(setup.outputs[i].alphaOutputUid, expected[i].alphaUid);
        }
        EXPECT_EQ(setup.outputs[i].format, expected[i].format);
    }
    EXPECT_EQ(setup.countOutputUses(3), 2u); // per output: the one using it as colour and alpha counts once
    EXPECT_EQ(setup.countOutputUses(8), 2u);
    EXPECT_EQ(setup.countOutputUses(9), 0u);
    EXPECT_EQ(setup.findOutput(DataChannelType_Metallic | DataChannelType_Height), &setup.outputs[1]);
    EXPECT_EQ(setup.findOutput(DataChannelType_Normal), nullptr);
    // The mono-channel index counts resolved outputs: 2 is the third one, 3 is past the end.
    EXPECT_EQ(setup.findOutput(0), &setup.outputs[2]);
    setup.monoChannelOutputIndex = 3;
    EXPECT_EQ(setup.findOutput(0), nullptr);

    // Inputs in description order: hardness (the tweak), $outputsize (the caller's), mesh_position (automatic),
    // label; photo has no binding and $randomseed's tweak is of another type.
    ASSERT_EQ(setup.bound.size(), 4u);
    EXPECT_EQ(identifierOf(*setup.bound[0]), "hardness");
    EXPECT_EQ(setup.bound[0]->inputUid, 1u);
    EXPECT_EQ(setup.bound[1], size.slot());
    EXPECT_EQ(setup.bound[1]->inputUid, 2u);
    ASSERT_EQ(setup.meshMapImages.size(), 1u);
    EXPECT_EQ(setup.bound[2]->image(), setup.meshMapImages[0].get());
    EXPECT_EQ(setup.bound[2]->inputUid, 4u);
    EXPECT_EQ(setup.meshMapImages[0]->map, 0u);
    EXPECT_EQ(setup.meshMapImages[0]->identifier, "mesh_position");
    // No document above the texture set: generation 0, Boost's combination of 0 with the scene material uid.
    std::size_t key = 0;
    boost::hash_combine(key, uint64_t(0x1234567890ull));
    EXPECT_EQ(setup.meshMapImages[0]->seed, uint64_t(key));
    EXPECT_EQ(p->textureSetKey(), uint64_t(key));
    try {
        setup.addSourceImage(nullptr);
        ADD_FAILURE() << "a null image binding was taken";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Null pointer in 'push_back()'");
    }
    EXPECT_EQ(identifierOf(*setup.bound[3]), "label");
    EXPECT_EQ(setup.bound[3]->inputUid, 7u);

    // The key: output, alpha and one value per bound input in order.
    EngineProceduralDesc desc;
    setup.fillDesc(desc, EngineProcedural::RenderContext {}, setup.outputs[0]);
    EXPECT_EQ(desc.outputId, 3u);
    EXPECT_EQ(desc.alphaOutputId, 8u);
    ASSERT_EQ(desc.tweaks.size(), 4u);
    EXPECT_EQ(desc.tweaks[0].inputId, 1u);
    float hardness;
    std::memcpy(&hardness, &desc.tweaks[0].words[0], 4);
    EXPECT_EQ(hardness, 0.75f);
    EXPECT_EQ(desc.tweaks[1].words[0], 4u);
    EXPECT_EQ(desc.tweaks[1].words[1], 4u);
    drop(p);
}

DataProceduralInput imageInput(const std::string& identifier, const std::string& alpha = {})
{
    DataProceduralInput in;
    in.identifier = identifier;
    in.identifierAlpha = alpha;
    in.channelType = DataChannelType_BaseColor;
    return in;
}

// An inputs source makes one binding per input and one per named alpha, in order; a uniform colour comes to
// the graph as a 16 x 16 image of it (of its alpha for the alpha binding), and an edit of the colour reaches
// the procedural's owner and changes the key its renders are cached under.
TEST_F(EngineProceduralTest, InputsSourcesFeedImageInputsFromTheirSource)
{
    DataProcedural data;
    data.uid = 7;
    data.urlToTvsRes = shelf.add("probe", kProbeGraph);
    auto inputs = std::make_unique<DataProceduralInputsSource>();
    inputs->uid = 60;
    inputs->inputs.push_back(imageInput("other"));
    inputs->inputs.push_back(imageInput("photo", "photo_alpha"));
    auto uniform = std::make_unique<DataSourceUniform>();
    uniform->uid = 61;
    uniform->channelTypes = DataChannelType_BaseColor;
    uniform->color = Float3(0.2f, 0.4f, 0.9f);
    uniform->opacity = 0.5f;
    inputs->source.reset(std::move(uniform));
    data.sourcesInputs.pushBack(std::move(inputs));
    auto empty = std::make_unique<DataProceduralInputsSource>();
    empty->uid = 62;
    empty->inputs.push_back(imageInput("photo"));
    data.sourcesInputs.pushBack(std::move(empty));

    auto p = mirror(data);
    ASSERT_TRUE(p->graph());
    ASSERT_EQ(p->inputsSourceMirrors().size(), 2u);
    EXPECT_NE(p->inputsSourceMirrors()[0]->sourceMirror(), nullptr);
    EXPECT_EQ(p->inputsSourceMirrors()[1]->sourceMirror(), nullptr);

    EngineProcedural::RenderSetup setup;
    p->collectBindings(setup, {});
    ASSERT_EQ(setup.sourceImages.size(), 3u);
    const std::pair<const char*, int32_t> made[] = { { "other", 7 }, { "photo", 7 }, { "photo_alpha", 8 } };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(setup.sourceImages[i]->identifier, made[i].first);
        EXPECT_EQ(setup.sourceImages[i]->channelSelect, made[i].second);
    }
    // Only "photo" is an input of the graph; the image binding follows the document's tweaks in the lookup.
    const auto photo = std::find_if(
        setup.bound.begin(), setup.bound.end(), [](const TweakBinding* b) { return identifierOf(*b) == "photo"; });
    ASSERT_NE(photo, setup.bound.end());
    EXPECT_EQ((*photo)->image(), setup.sourceImages[1].get());

    EngineProcedural::RenderContext context;
    context.surfaces = pool.get();
    context.imageJob.conversion.renderContext = this->context.get();
    context.imageJob.conversion.pool = pool.get();
    struct Row
    {
        std::size_t binding;
        int32_t layout;
        GLenum format;
        std::array<float, 4> texel;
    };
    const Row rows[] = {
        { 1, 3, GL_R32F, { 0.5f, 0.f, 0.f, 1.f } }, // a grey input takes the colour's mean
        { 1, 4, GL_RGBA32F, { 0.2f, 0.4f, 0.9f, 0.5f } }, { 2, 4, GL_R32F, { 0.5f, 0.f, 0.f, 1.f } }, // the alpha
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.binding * 10 + std::size_t(row.layout));
        auto* image
            = dynamic_cast<EngineProceduralInputsSource::TweakImageSource*>(setup.sourceImages[row.binding].get());
        ASSERT_NE(image, nullptr);
        image->params.layout = row.layout;
        image->renderImage(context.imageJob, *pool, context.variation);
        ASSERT_TRUE(image->image);
        EXPECT_EQ(image->image->texture().desc().internalFormat, row.format);
        EXPECT_EQ(image->image->size().x, 16);
        EXPECT_EQ(image->image->size().y, 16);
        const std::vector<float> t = texels(image->image);
        for (std::size_t i = 0; i < t.size(); i += 4)
            for (std::size_t c = 0; c < 4; ++c)
                ASSERT_NEAR(t[i + c], row.texel[c], 1e-6) << i << " " << c;
    }

    auto* source = dynamic_cast<EngineProceduralInputsSource::TweakImageSource*>(setup.sourceImages[1].get());
    const EngineSourceKeyPtr before = source->snapshot(context.variation);
    ASSERT_TRUE(before);
    EngineObjectBase* sourceMirror = p->inputsSourceMirrors()[0]->sourceMirror();
    DataSourceUniform edited = static_cast<DataSourceUniform&>(*sourceMirror->snapshot());
    edited.color = Float3(0.2f, 0.4f, 0.8f);
    owner.received.clear();
    commit(*sourceMirror, edited, EngineSourceUniform::Color);
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].keepMask, 0);
    const EngineSourceKeyPtr after = source->snapshot(context.variation);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->equals(*before));

    // Another source object: a new source mirror, and the full record to the owner.
    DataProceduralInputsSource replaced
        = static_cast<DataProceduralInputsSource&>(*p->inputsSourceMirrors()[0]->snapshot());
    auto other = std::make_unique<DataSourceUniform>();
    other->uid = 63;
    replaced.source.reset(std::move(other));
    owner.received.clear();
    commit(*p->inputsSourceMirrors()[0], replaced, EngineProceduralInputsSource::Source);
    ASSERT_NE(p->inputsSourceMirrors()[0]->sourceMirror(), nullptr);
    EXPECT_EQ(p->inputsSourceMirrors()[0]->sourceMirror()->uid(), 63u);
    ASSERT_EQ(owner.received.size(), 1u);
    EXPECT_EQ(owner.received[0].keepMask, 0);
    drop(p);
}

// Bound values reach the graph, unbound ones go back to their defaults, and each requested output comes back
// as a surface of its own size and format; a request of uid 0 or of an output not rendered is left alone.
TEST_F(EngineProceduralTest, RenderPushesTheBoundValuesAndHandsBackTheRequestedOutputs)
{
    DataProcedural data;
    data.uid = 7;
    data.urlToTvsRes = shelf.add("probe", kProbeGraph);
    data.outputs.push_back(output("shape", DataChannelType_BaseColor));
    data.outputs.push_back(output("Mask", DataChannelType_Height));
    auto p = mirror(data);
    ASSERT_TRUE(p->graph());

    TweakOutputSize size("$outputsize");
    size.value = Int2(4, 4);
    EngineProcedural::RenderContext context;
    context.surfaces = pool.get();
    for (const float hardness : { 1.f, 0.25f }) {
        SCOPED_TRACE(hardness);
        // Leftovers from earlier users of the shared instance: the unbound seed must go back to 0.
        {
            Tavrels::LockedInstance locked(*p->graph());
            static_cast<TavrelAir::InputInstanceNumerical<int>*>(locked->inputs[4])->value = 77;
        }
        DataProcedural edited = data;
        edited.tweaks.clear();
        addTweak<DataTweakFloat>(edited, "hardness", hardness);
        commit(*p, edited, EngineProcedural::Tweaks);
        EngineProcedural::RenderSetup setup;
        p->collectBindings(setup, { size.slot() });

        EngineProcedural::OutputRequest disc { 3, {} }, grey { 8, {} }, ignored { 0, {} }, level { 9, {} };
        setup.render(context, *p, { &disc, &grey, &ignored, &level });
        {
            Tavrels::LockedInstance locked(*p->graph());
            EXPECT_EQ(static_cast<TavrelAir::InputInstanceNumerical<int>*>(locked->inputs[4])->value, 0);
        }
        EXPECT_FALSE(ignored.surface);
        EXPECT_FALSE(level.surface);
        ASSERT_TRUE(disc.surface);
        ASSERT_TRUE(grey.surface);
        EXPECT_EQ(disc.surface->texture().desc().internalFormat, GLenum(GL_RGBA8));
        EXPECT_EQ(grey.surface->texture().desc().internalFormat, GLenum(GL_R8));
        EXPECT_EQ(disc.surface->size().x, 16);
        EXPECT_EQ(disc.surface->size().y, 16);
        const std::vector<float> d = texels(disc.surface), g = texels(grey.surface);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const std::size_t i = (std::size_t(y) * 16 + x) * 4;
                ASSERT_NEAR(d[i], discAt(x, y, 16, hardness), 1.0 / 255) << x << " " << y;
                ASSERT_NEAR(d[i + 3], 1.f, 1e-6);
                ASSERT_NEAR(g[i], 64.f / 255, 1e-6) << x << " " << y;
            }
        }
    }
    drop(p);
}

// The engine's render of the disc at 256 x 256 and the CPU engine's render of the same graph and value are
// the same image within one 8-bit step, as ImageMagick counts it.
TEST_F(EngineProceduralTest, TheRenderReadsBackAsTheCpuEnginesRender)
{
    const std::string shape
        = fileBytes(QStringLiteral(LIMNEX_SOURCE_DIR "/src/engines/materialengine/tests/data/shape.tvg")).toStdString();
    DataProcedural data;
    data.uid = 7;
    data.urlToTvsRes = shelf.add("shape", shape);
    data.outputs.push_back(output("shape", DataChannelType_BaseColor));
    addTweak<DataTweakFloat>(data, "hardness", 0.5f);
    auto p = mirror(data);
    ASSERT_TRUE(p->graph());
    TweakOutputSize size("$outputsize");
    size.value = Int2(8, 8);
    EngineProcedural::RenderSetup setup;
    p->collectBindings(setup, { size.slot() });
    EngineProcedural::RenderContext context;
    context.surfaces = pool.get();
    EngineProcedural::OutputRequest disc { 3, {} };
    setup.render(context, *p, { &disc });
    ASSERT_TRUE(disc.surface);
    const std::vector<uint8_t> bytes = readBytes(disc.surface->texture().texture());
    QImage gl(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint8_t* t = &bytes[(std::size_t(y) * 256 + x) * 4];
            gl.setPixel(x, y, qRgba(t[0], t[1], t[2], t[3]));
        }

    Tavrels::TavrelsPool cpu(TavrelAir::RendererOptions { 268435456, 2 }, TavrelAir::FormatOptions { 0x1, 2 });
    const QImage fromCpu = renderTavrelImage(
        &cpu, shelf.graphs["shape"], QSize(256, 256), 3, data.tweaks, DataPointerArray<DataProceduralInputsSource>());
    ASSERT_EQ(fromCpu.size(), QSize(256, 256));
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("engine.png")), b = dir.filePath(QStringLiteral("cpu.png"));
    ASSERT_TRUE(gl.save(a));
    ASSERT_TRUE(fromCpu.save(b));
    QProcess compare;
    compare.start(QStringLiteral("compare"),
        { QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"), QStringLiteral("0.4%"), a, b,
            QStringLiteral("null:") });
    ASSERT_TRUE(compare.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(compare.readAllStandardError()).trimmed(), QStringLiteral("0"));
    drop(p);
}

} // namespace
} // namespace Qvx::PaintEngine
