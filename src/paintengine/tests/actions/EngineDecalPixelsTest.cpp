// Geometry fills paint real pixels: a document made in code (one 256 x 256 texture set with a basecolor and a
// roughness channel, one colour layer holding one decal action) rendered by the front end over a scene of three
// source polygons (a quad, a pentagon, a hexagon, each triangulated on import). A UV click with polygon
// granularity fills exactly the polygon under it, every triangle of it, against PIL's polygon fill of the
// polygon's corners (pixels along an edge aside); the roughness channel gets the mean of the hit colour. An
// appended hit is drawn over the kept output, which then holds one hit more; removing a hit draws the rest anew.
// Which hits only append is a pure rule, checked from a table.

#include "data/src/UidIndex.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintengine/src/actions/EngineActionDecal.h"
#include "paintengine/src/actions/EngineDecalHitBase.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/mirrors/EngineLayerInstance.h"
#include "paintengine/src/mirrors/EngineLayerPaintBase.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/tests/support/DecalDocumentFixture.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "paintengine/tests/support/TexelReadBack.h"

#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr int kSize = 256;

// Positions are the UVs (z = 0). Polygon 0 a quad, 1 a pentagon, 2 a hexagon, all convex and apart.
const std::vector<DecalPolygon> kPolygons = {
    { { 0.1f, 0.1f }, { 0.45f, 0.1f }, { 0.45f, 0.4f }, { 0.1f, 0.4f } },
    { { 0.55f, 0.1f }, { 0.9f, 0.1f }, { 0.95f, 0.3f }, { 0.725f, 0.45f }, { 0.5f, 0.3f } },
    { { 0.2f, 0.6f }, { 0.5f, 0.55f }, { 0.8f, 0.6f }, { 0.8f, 0.9f }, { 0.5f, 0.95f }, { 0.2f, 0.9f } },
};
// A click inside each polygon, near a corner, so that it lies in one triangle of several.
const std::array<float, 2> kClicks[] = { { 0.14f, 0.37f }, { 0.58f, 0.25f }, { 0.25f, 0.88f } };
// Whole bytes, so that no channel lies half-way between two.
const std::array<float, 3> kColours[] = { { 230 / 255.f, 77 / 255.f, 0.f }, { 26 / 255.f, 51 / 255.f, 229 / 255.f },
    { 51 / 255.f, 204 / 255.f, 77 / 255.f } };

uint8_t toByte(float v)
{
    return uint8_t(std::lround(std::min(std::max(v, 0.f), 1.f) * 255.f));
}

// PIL's fill of the given polygons, in order, each with its RGBA bytes, over transparent black.
std::vector<uint8_t> polygonOracle(const std::vector<std::pair<std::array<uint8_t, 4>, int>>& fills)
{
    const QTemporaryDir dir;
    const std::string in = dir.filePath(QStringLiteral("in.txt")).toStdString();
    const std::string out = dir.filePath(QStringLiteral("out.rgba")).toStdString();
    {
        std::ofstream file(in);
        file << kSize << ' ' << kSize << '\n';
        for (const auto& [colour, polygon] : fills) {
            for (uint8_t c : colour)
                file << int(c) << ' ';
            for (const auto& p : kPolygons[size_t(polygon)])
                file << p[0] << ' ' << p[1] << ' ';
            file << '\n';
        }
    }
    const std::string command
        = "/usr/bin/python3 '" LIMNEX_TEST_DATA_DIR "/decal_polygons.py' '" + in + "' '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<uint8_t> px(size_t(kSize) * kSize * 4, 0);
    std::ifstream r(out, std::ios::binary);
    r.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    EXPECT_TRUE(bool(r));
    return px;
}

class DecalPixelsTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        ASSERT_TRUE(scene.load(polygonsObj(kPolygons).c_str()));
    }
    void TearDown() override
    {
        results.clear();
        FrontEndTest::TearDown();
        scene.reset();
    }

    // A UV click with polygon granularity on polygon `polygon`, in its colour.
    std::unique_ptr<DataDecalHitPunctual> click(int polygon)
    {
        return uvClick(uid++, kColours[polygon], DataDecalGranularity_Polygon, kClicks[polygon]);
    }
    void setDocument(const std::vector<int>& clicks)
    {
        document = DataDocument();
        auto decal = std::make_unique<DataActionDecal>();
        for (int c : clicks)
            decal->hits.pushBack(click(c));
        action = decal.get();
        document.materials.pushBack(decalTextureSet(uid, scene.materialUid, 8,
            { { DataChannelType_BaseColor, DataChannelFormat_RGB8 },
                { DataChannelType_Roughness, DataChannelFormat_L8 } },
            std::move(decal), stackUid));
        uids = UidIndex();
        uids.registerObject(action);
        frontEnd->setDocument(document);
        frontEnd->setSceneResources(scene.resources());
    }
    // The action's new hit list goes to the engine as one change of "hits".
    void commitHits() { frontEnd->update(document, { { action->uid, DataActionDecal::staticDescriptor(), 0 } }, uids); }
    using FrontEndTest::registerChannel;
    std::unique_ptr<EngineResult> registerChannel(DataChannelType channel)
    {
        return registerChannel(stackUid, channel, PostProcessSettings::Single);
    }
    void renderBoth()
    {
        results.clear();
        results.push_back(registerChannel(DataChannelType_BaseColor));
        results.push_back(registerChannel(DataChannelType_Roughness));
        ASSERT_NE(results[0], nullptr);
        ASSERT_NE(results[1], nullptr);
        ASSERT_TRUE(renderAndWait());
        ASSERT_EQ(results[0]->status(), EngineResult::TextureDelivered);
        ASSERT_EQ(results[1]->status(), EngineResult::TextureDelivered);
    }
    static std::vector<uint8_t> pixelsOf(EngineResult& result)
    {
        OglUtils::OglTextureDesc desc;
        std::vector<uint8_t> px = resultTexels(result, desc);
        EXPECT_EQ(desc.width, kSize);
        EXPECT_EQ(desc.height, kSize);
        return px;
    }
    // The basecolor result against the polygons in their colours, the roughness result (grey, coverage in an
    // RG texture) against them in the mean of their colours.
    void expectPolygons(const std::vector<int>& polygons)
    {
        std::vector<std::pair<std::array<uint8_t, 4>, int>> colour, grey;
        for (int p : polygons) {
            const std::array<float, 3>& c = kColours[p];
            colour.push_back({ { toByte(c[0]), toByte(c[1]), toByte(c[2]), 255 }, p });
            grey.push_back({ { toByte((c[0] + c[1] + c[2]) / 3.f), 255, 0, 255 }, p });
        }
        {
            SCOPED_TRACE("basecolor");
            EXPECT_EQ(interiorDifferences(pixelsOf(*results[0]), polygonOracle(colour), kSize, kSize), 0);
        }
        SCOPED_TRACE("roughness");
        std::vector<uint8_t> rough = pixelsOf(*results[1]);
        for (size_t i = 0; i < rough.size(); i += 4) {
            rough[i + 2] = 0;
            rough[i + 3] = rough[i + 1];
        }
        EXPECT_EQ(interiorDifferences(rough, polygonOracle(grey), kSize, kSize), 0);
    }
    // The hits the decal node of the basecolor channel holds in its kept output.
    uint64_t drawnCount() const
    {
        auto* mirror = dynamic_cast<EngineActionDecal*>(frontEnd->backEnd()->registry().find(action->uid));
        EXPECT_NE(mirror, nullptr);
        EngineActionDecal::DagBranch* branch = mirror ? mirror->decalBranch(DataChannelType_BaseColor) : nullptr;
        EXPECT_NE(branch, nullptr);
        return branch ? branch->decalNode.drawnCount() : 0;
    }

    QuadScene scene;
    uint64_t uid = 1;
    uint64_t stackUid = 0;
    DataActionDecal* action = nullptr;
    UidIndex uids;
    std::vector<std::unique_ptr<EngineResult>> results;
};

TEST_F(DecalPixelsTest, UvClicksFillTheirWholePolygonsAndAnAppendedClickIsDrawnOverTheKeptOutput)
{
    setDocument({ 0, 1 });
    renderBoth();
    expectPolygons({ 0, 1 });
    EXPECT_EQ(drawnCount(), 2u);

    // One more click: the kept output grows by it.
    action->hits.pushBack(click(2));
    commitHits();
    renderBoth();
    expectPolygons({ 0, 1, 2 });
    EXPECT_EQ(drawnCount(), 3u);

    // The first click goes: the rest are drawn from nothing, the quad is empty again.
    action->hits.erase(0);
    commitHits();
    renderBoth();
    expectPolygons({ 1, 2 });
    EXPECT_EQ(drawnCount(), 2u);
}

TEST(EngineActionDecalAppend, OnlyALongerListThatKeepsEveryUidInPlaceIsAnAppend)
{
    struct Case
    {
        const char* name;
        std::vector<uint64_t> current;
        std::vector<uint64_t> incoming;
        int32_t keep;
    };
    const Case cases[] = {
        { "first hit", {}, { 7 }, 2 },
        { "one appended", { 7, 8 }, { 7, 8, 9 }, 2 },
        { "two appended", { 7 }, { 7, 8, 9 }, 2 },
        { "same list", { 7, 8 }, { 7, 8 }, 0 },
        { "one removed", { 7, 8 }, { 7 }, 0 },
        { "emptied", { 7 }, {}, 0 },
        { "reordered and grown", { 7, 8 }, { 8, 7, 9 }, 0 },
        { "two appended, the first removed", { 7, 8 }, { 8, 9, 10 }, 0 },
        { "one replaced, one appended", { 7, 8 }, { 7, 5, 9 }, 0 },
    };
    const auto list = [](const std::vector<uint64_t>& ids) {
        PaintData::DataPointerArray<DataDecalHitBase> hits;
        for (uint64_t id : ids) {
            auto hit = std::make_unique<DataDecalHitPunctual>();
            hit->uid = id;
            hits.pushBack(std::move(hit));
        }
        return hits;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EngineActionDecal::appendKeepMask(list(c.current), list(c.incoming)), c.keep);
    }
}

// The colour of the engine's copy of the first click changes with no change notice, then a click is appended: the kept
// output keeps the first polygon as it was drawn, since only the appended click is drawn. Had every click been drawn
// anew, the first polygon would show the new colour.
TEST_F(DecalPixelsTest, AnAppendedClickIsTheOnlyOneDrawn)
{
    setDocument({ 0, 1 });
    renderBoth();
    expectPolygons({ 0, 1 });

    // The engine's own copy of the first click, changed between frames as no edit would.
    auto* mirror = dynamic_cast<EngineDecalHitBase*>(frontEnd->backEnd()->registry().find(action->hits[0]->uid));
    ASSERT_NE(mirror, nullptr);
    const_cast<DataDecalHitBase&>(mirror->copy()).color = Float3(kColours[2][0], kColours[2][1], kColours[2][2]);
    action->hits.pushBack(click(2));
    commitHits();
    renderBoth();
    expectPolygons({ 0, 1, 2 });
    EXPECT_EQ(drawnCount(), 3u);
}

// An instance of the decal's layer in a second texture set over the same mesh: the instance's copy of the action
// knows it is instanced and draws nothing; the model's action is not instanced and draws its click.
TEST_F(DecalPixelsTest, TheCopyInAnInstanceLayerIsInstanced)
{
    setDocument({ 0 });
    auto& model = *document.materials[0]->stacks[0]->stack->items[0];
    uint64_t secondStack = 0;
    auto empty = std::make_unique<DataActionDecal>();
    document.materials.pushBack(decalTextureSet(uid, scene.materialUid, 8,
        { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } }, std::move(empty), secondStack));
    auto instance = std::make_unique<DataLayerInstance>();
    instance->uid = uid++;
    instance->enabled = true;
    DataBlending b;
    b.channelTypes = ~0u;
    b.blendingMode = DataBlendingMode_Normal;
    b.opacity = 1.f;
    instance->perChannelBlending.push_back(b);
    instance->model.uid = model.uid;
    const uint64_t instanceUid = instance->uid;
    document.materials[1]->stacks[0]->stack->items.pushBack(std::move(instance));
    frontEnd->setDocument(document);
    std::unique_ptr<EngineResult> first = registerChannel(DataChannelType_BaseColor);
    std::unique_ptr<EngineResult> second
        = registerChannel(secondStack, DataChannelType_BaseColor, PostProcessSettings::Single);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(renderAndWait());
    ASSERT_EQ(first->status(), EngineResult::TextureDelivered);
    const auto opaque = [](const std::vector<uint8_t>& px) {
        int n = 0;
        for (size_t k = 3; k < px.size(); k += 4)
            n += px[k] != 0;
        return n;
    };
    // The model's click fills its polygon; the copy, whose hits belong to the model's texture set, draws
    // nothing: the second set's result has no surface, or one with nothing in it.
    EXPECT_GT(opaque(pixelsOf(*first)), 1000);
    if (second->status() == EngineResult::TextureDelivered) {
        EXPECT_EQ(opaque(pixelsOf(*second)), 0);
    } else {
        EXPECT_EQ(second->status(), EngineResult::NoTexture);
    }

    auto* original = dynamic_cast<EngineActionDecal*>(frontEnd->backEnd()->registry().find(action->uid));
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(original->instanced());
    auto* layer = dynamic_cast<EngineLayerInstance*>(frontEnd->backEnd()->registry().find(instanceUid));
    ASSERT_NE(layer, nullptr);
    auto* copied = dynamic_cast<EngineLayerPaintBase*>(layer->modelMirror());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->contentStack(), nullptr);
    auto* copy
        = copied->contentStack()->item(0) ? dynamic_cast<EngineActionDecal*>(copied->contentStack()->item(0)) : nullptr;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_TRUE(copy->instanced());
}

} // namespace
} // namespace Qvx::PaintEngine::Test
