// Layer blending in pixels through the front end, as one table: 256 x 256 texture sets with a basecolor (RGB8)
// and a roughness (L8) channel and two paint layers of test colour actions. The lower layer is fixed; the upper
// one takes every combination of mode (Normal, Multiply, Replace, Passthru, Disable, no entry for the
// channels), opacity (1, 0.5, 0), mask initial value (None, All, over an enabled, empty mask stack) and enabled.
// The expected texels come from a numpy model of the blend equations with 8-bit storage after each node
// (data/layer_table.py), within 1/255. Then label, colour-tag and UV-tile edits leave the results valid and
// deliver nothing new, while an opacity edit does.

#include "data/src/UidIndex.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/mirrors/EngineLayerBase.h"
#include "paintengine/tests/support/ColourActionFixture.h"
#include "paintengine/tests/support/FrontEndFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <optional>

namespace Qvx::PaintEngine::Test {
namespace {

using Colour = std::array<double, 4>;

constexpr Colour kLowerColour { 0.1, 0.3, 0.7, 1.0 };
constexpr double kLowerOpacity = 0.6;
// The upper layer's actions: colour and opacity, each at Normal over its input.
const std::vector<std::pair<Colour, double>> kActions
    = { { { 0.9, 0.2, 0.1, 1.0 }, 0.5 }, { { 0.2, 0.8, 0.4, 0.6 }, 0.5 } };

struct Case
{
    std::optional<DataBlendingMode> mode; // none: no blending entry for the channels
    float opacity;
    DataMaskInitial maskInitial;
    bool enabled;
};

// What the model says and what the engine delivered, for one case.
struct Texels
{
    std::array<int, 4> colour {};
    std::array<int, 2> grey {};
};

class LayerBlendTableTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        frontEnd->backEnd()->factory().registerType<TestColourAction, ColourActionMirror>();
    }
    void TearDown() override
    {
        results.clear();
        FrontEndTest::TearDown();
    }

    std::unique_ptr<DataLayerColor> layer(const Case& c)
    {
        auto l = std::make_unique<DataLayerColor>();
        l->uid = uid++;
        l->enabled = c.enabled;
        if (c.mode) {
            DataBlending b;
            b.channelTypes = ~0u;
            b.blendingMode = *c.mode;
            b.opacity = c.opacity;
            l->perChannelBlending.push_back(b);
        }
        return l;
    }
    // One texture set per case: the lower layer, then the upper layer of the case.
    void addTextureSet(const Case& c)
    {
        std::unique_ptr<DataMaterial> material
            = makeTextureSet(uid, { DataChannelType_BaseColor, DataChannelType_Roughness }, 0);
        material->resolutionLog2 = Int2(8, 8);
        material->stacks[0]->channels[0]->format = DataChannelFormat_RGB8;
        material->stacks[0]->channels[1]->format = DataChannelFormat_L8;
        DataStackLayers& layers = *material->stacks[0]->stack;
        stackUids.push_back(layers.uid);

        std::unique_ptr<DataLayerColor> lower
            = layer({ DataBlendingMode_Normal, float(kLowerOpacity), DataMaskInitial_All, true });
        lower->actions.reset(makeColourActions(uid, { { kLowerColour, 1.0 } }));
        layers.items.pushBack(std::move(lower));

        std::unique_ptr<DataLayerColor> upper = layer(c);
        upper->actions.reset(makeColourActions(uid, kActions));
        upper->maskEnabled = true;
        upper->maskInitial = c.maskInitial;
        upper->maskActions.reset(makeColourActions(uid, {}));
        upperLayers.push_back(upper.get());
        layers.items.pushBack(std::move(upper));
        document.materials.pushBack(std::move(material));
    }
    // Registers both channels of every texture set and renders one frame.
    void render()
    {
        results.clear();
        for (uint64_t stack : stackUids)
            for (DataChannelType channel : { DataChannelType_BaseColor, DataChannelType_Roughness }) {
                results.push_back(registerChannel(stack, channel));
                ASSERT_NE(results.back(), nullptr);
            }
        ASSERT_TRUE(renderAndWait());
    }
    // Every texel of a delivered result as RGBA bytes, checked to be one value; that value.
    static std::array<int, 4> uniformTexel(EngineResult& result)
    {
        EXPECT_EQ(result.status(), EngineResult::TextureDelivered);
        result.waitFence();
        const OglUtils::OglTexture texture = result.peekTexture();
        EXPECT_EQ(texture.desc.width, 256u);
        EXPECT_EQ(texture.desc.height, 256u);
        std::vector<uint8_t> pixels(size_t(texture.desc.width) * texture.desc.height * 4);
        if (pixels.empty())
            return {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        int differing = 0;
        for (size_t i = 4; i < pixels.size(); ++i)
            differing += pixels[i] != pixels[i % 4] ? 1 : 0;
        EXPECT_EQ(differing, 0) << "the layers are uniform";
        return { pixels[0], pixels[1], pixels[2], pixels[3] };
    }
    // The model's texels for the cases, from the numpy script.
    static std::vector<Texels> modelTexels(const std::vector<Case>& cases)
    {
        const auto colourJson = [](const Colour& c, double opacity) {
            return QJsonArray { c[0], c[1], c[2], c[3], opacity };
        };
        QJsonArray actions;
        for (const auto& [c, opacity] : kActions)
            actions.append(colourJson(c, opacity));
        QJsonArray rows;
        for (const Case& c : cases)
            rows.append(QJsonObject { { "mode", c.mode ? QJsonValue(int(*c.mode)) : QJsonValue() },
                { "opacity", double(c.opacity) }, { "mask", c.maskInitial == DataMaskInitial_None ? 0 : 1 },
                { "enabled", c.enabled } });
        const QJsonObject spec {
            { "lower",
                QJsonObject {
                    { "colour", QJsonArray { kLowerColour[0], kLowerColour[1], kLowerColour[2], kLowerColour[3] } },
                    { "opacity", kLowerOpacity } } },
            { "actions", actions }, { "cases", rows }
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cases.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(spec).toJson());
        file.close();
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/layer_table.py"), path });
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QJsonArray out = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        EXPECT_EQ(out.size(), int(cases.size()));
        std::vector<Texels> texels;
        for (const QJsonValue& v : out) {
            Texels t;
            const QJsonArray colour = v.toObject().value("colour").toArray();
            const QJsonArray grey = v.toObject().value("grey").toArray();
            for (int c = 0; c < 4; ++c)
                t.colour[size_t(c)] = colour.at(c).toInt();
            for (int c = 0; c < 2; ++c)
                t.grey[size_t(c)] = grey.at(c).toInt();
            texels.push_back(t);
        }
        return texels;
    }
    void newDocument()
    {
        results.clear();
        document = DataDocument();
        stackUids.clear();
        upperLayers.clear();
        uid = 1;
    }

    uint64_t uid = 1;
    std::vector<uint64_t> stackUids;
    std::vector<DataLayerColor*> upperLayers;
    std::vector<std::unique_ptr<EngineResult>> results;
};

std::string describe(const Case& c)
{
    return std::string("mode ") + (c.mode ? std::to_string(int(*c.mode)) : "none") + ", opacity "
        + std::to_string(c.opacity) + ", mask " + (c.maskInitial == DataMaskInitial_None ? "None" : "All")
        + (c.enabled ? "" : ", not enabled");
}

TEST_F(LayerBlendTableTest, EveryModeOpacityMaskAndEnabledMatchesTheModel)
{
    const std::optional<DataBlendingMode> modes[] = { DataBlendingMode_Normal, DataBlendingMode_Multiply,
        DataBlendingMode_Replace, DataBlendingMode_Passthru, DataBlendingMode_Disable, std::nullopt };
    std::vector<std::vector<Case>> byMode;
    std::vector<Case> all;
    for (const std::optional<DataBlendingMode>& mode : modes) {
        byMode.emplace_back();
        for (float opacity : { 1.0f, 0.5f, 0.0f })
            for (DataMaskInitial mask : { DataMaskInitial_None, DataMaskInitial_All })
                for (bool enabled : { true, false }) {
                    byMode.back().push_back({ mode, opacity, mask, enabled });
                    all.push_back(byMode.back().back());
                }
    }
    const std::vector<Texels> want = modelTexels(all);
    ASSERT_EQ(want.size(), all.size());
    // One document per mode, one texture set per case of it: a frame renders the mode's twelve cases.
    size_t next = 0;
    for (const std::vector<Case>& cases : byMode) {
        newDocument();
        for (const Case& c : cases)
            addTextureSet(c);
        frontEnd->setDocument(document);
        render();
        for (size_t i = 0; i < cases.size(); ++i, ++next) {
            SCOPED_TRACE(describe(cases[i]));
            const std::array<int, 4> colour = uniformTexel(*results[2 * i]);
            const std::array<int, 4> grey = uniformTexel(*results[2 * i + 1]);
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(colour[c], want[next].colour[c], 1) << "basecolor component " << c;
            for (size_t c = 0; c < 2; ++c)
                EXPECT_NEAR(grey[c], want[next].grey[c], 1) << "roughness component " << c;
        }
    }
}

TEST_F(LayerBlendTableTest, LabelColourTagAndUvTileEditsDeliverNoNewResult)
{
    newDocument();
    addTextureSet({ DataBlendingMode_Normal, 0.5f, DataMaskInitial_All, true });
    frontEnd->setDocument(document);
    render();
    UidIndex uids;
    DataLayerColor& upper = *upperLayers[0];
    uids.registerObject(&upper);
    int dirty = 0;
    for (const std::unique_ptr<EngineResult>& r : results)
        QObject::connect(r.get(), &EngineResult::dirty, [&] { ++dirty; });
    const size_t deliveries = delivered.size();

    upper.label = ByteArray("renamed");
    upper.colorTag = DataLayerColorTag(3);
    upper.enabledUVTileDefault = !upper.enabledUVTileDefault;
    const PaintData::ClassDescriptor* layerBase = PaintData::DataLayerBase::staticDescriptor();
    frontEnd->update(document,
        { { upper.uid, layerBase, EngineLayerBase::Label }, { upper.uid, layerBase, EngineLayerBase::ColorTag },
            { upper.uid, layerBase, EngineLayerBase::EnabledUVTileDefault } },
        uids);
    frontEnd->requestRender();
    frontEnd->waitIdle();
    EXPECT_EQ(dirty, 0);
    EXPECT_EQ(delivered.size(), deliveries);
    for (const std::unique_ptr<EngineResult>& r : results)
        EXPECT_EQ(r->status(), EngineResult::TextureDelivered);

    // An opacity edit of the same layer does make both results new.
    upper.perChannelBlending[0].opacity = 1.0f;
    frontEnd->update(document, { { upper.uid, layerBase, EngineLayerBase::PerChannelBlending } }, uids);
    EXPECT_EQ(dirty, 2);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
