// Output padding over the pad maps the texture set's mesh cache builds from a scene mesh: the corner of a box
// (a floor with one wall attached in UV across a crease, and a second wall on an island of its own), resolved
// through the texture set with no maps given, on the whole table of padding cases, against the CPU reference
// reading the same maps.
#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/core/EngineDirtyTileGrid.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineMeshMaps.h"
#include "paintengine/src/mirrors/EnginePadMaps.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/tiles/EnginePostProcessRenderer.h"
#include "paintengine/tests/support/MirrorFixture.h"
#include "paintengine/tests/support/OutputPaddingReference.h"
#include "paintengine/tests/support/SceneFixture.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <gtest/gtest.h>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr int kLog2 = 6;

// An n x n grid of quads: position origin + a·du + b·dv, UV uv0 + (a, b)·uvSize for a, b in [0, 1].
void addGrid(MeshSpec& spec, Eigen::Vector3f origin, Eigen::Vector3f du, Eigen::Vector3f dv, Eigen::Vector2f uv0,
    float uvSize, unsigned n)
{
    const unsigned first = unsigned(spec.positions.size());
    for (unsigned j = 0; j <= n; ++j)
        for (unsigned i = 0; i <= n; ++i) {
            const float a = float(i) / float(n), b = float(j) / float(n);
            spec.positions.push_back(origin + a * du + b * dv);
            spec.uvs.push_back(uv0 + uvSize * Eigen::Vector2f(a, b));
        }
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = 0; i < n; ++i) {
            const unsigned v = first + j * (n + 1) + i;
            spec.faces.push_back({ v, v + 1, v + n + 2 });
            spec.faces.push_back({ v, v + n + 2, v + n + 1 });
        }
}

MeshSpec boxCorner()
{
    MeshSpec spec;
    // The floor z = 0 on [0.3, 0.7] x [0.45, 0.85]; the wall y = 0 below it in UV, so that their shared UV edge
    // at v = 0.45 is the crease.
    addGrid(spec, { 0.f, 0.f, 0.f }, { 1.f, 0.f, 0.f }, { 0.f, 1.f, 0.f }, { 0.3f, 0.45f }, 0.4f, 3);
    addGrid(spec, { 0.f, 0.f, 1.f }, { 1.f, 0.f, 0.f }, { 0.f, 0.f, -1.f }, { 0.3f, 0.05f }, 0.4f, 3);
    // The wall x = 0 on an island of its own, away from both.
    addGrid(spec, { 0.f, 0.f, 0.f }, { 0.f, 1.f, 0.f }, { 0.f, 0.f, 1.f }, { 0.76f, 0.42f }, 0.18f, 2);
    return spec;
}

// The maps read back, in the form the reference asks for.
struct MeshPadMaps
{
    static constexpr int N = 1 << kLog2;
    struct Taps
    {
        int x[4];
        int y[4];
        float w[3];
    };

    std::vector<uint16_t> adv;
    std::vector<uint32_t> table;
    std::vector<uint8_t> mask;

    int advX(int x, int y) const { return adv[(size_t(y) * N + size_t(x)) * 2]; }
    int advY(int x, int y) const { return adv[(size_t(y) * N + size_t(x)) * 2 + 1]; }
    bool triangle(int x, int y) const { return advX(x, y) == 0 && advY(x, y) == kPadInside; }
    bool edge(int x, int y) const { return (advX(x, y) & 0x8000) != 0; }
    Taps taps(int x, int y) const
    {
        const size_t r = size_t(advX(x, y) & 0x1FFF) + 8192 * size_t(advY(x, y));
        std::array<float, 3> mix {};
        const EnginePadRecord record
            = unpackPadRecord({ table[4 * r], table[4 * r + 1], table[4 * r + 2], table[4 * r + 3] }, mix);
        Taps t {};
        for (int k = 0; k < 4; ++k) {
            t.x[k] = int(record.positions[size_t(k)][0]);
            t.y[k] = int(record.positions[size_t(k)][1]);
        }
        for (int k = 0; k < 3; ++k)
            t.w[k] = mix[size_t(k)];
        return t;
    }
};

class EngineOutputPaddingMesh : public TilePassTest, protected TextureSetMirrors
{
protected:
    void SetUp() override
    {
        TilePassTest::SetUp();
        if (HasFatalFailure())
            return;
        bindBackEnd(pool.get());
        EngineMeshCache::installFactory(backEnd.buildMeshCache, backEnd.estimateMeshCacheBytes);
        source = std::make_unique<DataDocument>();
        source->uid = 1;
        source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor }, 0, kSceneUid));
        source->materials[0]->sceneMaterialName = "Corner";
        source->materials[0]->resolutionLog2 = Int2(kLog2, kLog2);
        engine.setDocument(*source);
    }
    void TearDown() override
    {
        releaseMirrors();
        TilePassTest::TearDown();
    }

    static constexpr uint64_t kSceneUid = 7;
};

TEST_F(EngineOutputPaddingMesh, PaddingFromTheMeshCachesMapsMatchesTheReference)
{
    constexpr int n = MeshPadMaps::N;
    SceneFixture scene(kSceneUid, "Corner", boxCorner());
    EngineFrameContext frame(scene.request(), backEnd, engine.root.get(), 1);
    EngineTextureSetContext& args = frame.textureSetContext(*engine.root->materialMirrors()[0]);

    EngineOutputFrameContext outputFrame;
    outputFrame.pool = pool.get();
    outputFrame.args = &args;
    const EngineMeshMaps* pad = postProcessMeshMaps(outputFrame);
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(pad->first && pad->second);
    EngineSurface* coverage = postProcessCoverageMask(outputFrame);
    ASSERT_NE(coverage, nullptr);
    MeshPadMaps maps;
    maps.adv = readPixels<uint16_t>(pad->first->texture().texture(), GL_RG_INTEGER, GL_UNSIGNED_SHORT, 2);
    maps.table = readPixels<uint32_t>(pad->second->texture().texture(), GL_RGBA_INTEGER, GL_UNSIGNED_INT, 4);
    maps.mask = readPixels<uint8_t>(coverage->texture().texture(), GL_RED, GL_UNSIGNED_BYTE, 1);
    ASSERT_EQ(maps.adv.size(), size_t(n) * n * 2);
    ASSERT_EQ(maps.mask.size(), size_t(n) * n);

    // The maps describe this mesh: its islands are inside and covered, and they are ringed by edge texels.
    int inside = 0, edges = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            inside += maps.triangle(x, y) ? 1 : 0;
            edges += maps.edge(x, y) ? 1 : 0;
            if (maps.triangle(x, y)) {
                EXPECT_EQ(maps.mask[size_t(y) * n + size_t(x)], 255) << x << ", " << y;
            }
        }
    EXPECT_TRUE(maps.triangle(32, 40)) << "the floor";
    EXPECT_TRUE(maps.triangle(32, 8)) << "the attached wall";
    EXPECT_TRUE(maps.triangle(54, 32)) << "the wall on its own island";
    EXPECT_GT(inside, n * n / 5);
    EXPECT_GT(edges, 4 * n / 2);

    const std::vector<uint8_t> pixels = noise(size_t(n) * n * 4, 33);
    for (const PaddingCase& r : paddingCases()) {
        SCOPED_TRACE(r.name);
        EngineTiledSurface input(pool.get(), makeTexture(n, n, GL_RGBA8, pixels.data()));
        EngineChannelOutputRequest request;
        request.channelType = r.channel;
        EngineOutput output(request, r.settings, 1);
        EngineTileRendererQueue renderQueue;
        outputFrame.queue = &renderQueue;
        outputFrame.paddingMode = r.paddingMode;
        {
            EngineSurfaceReader reader(&input);
            output.resolve(outputFrame, reader, nullptr);
        }
        EngineSurface* out = output.surface() ? output.surface()->firstSurface() : nullptr;
        ASSERT_TRUE(out && out->hasTexture());
        PostProcessReference<MeshPadMaps> ref { maps, pixels };
        ref.uvSpace = r.channel == 0x400000 || r.paddingMode == 0;
        ref.normalMap = r.channel == 0x400000;
        ref.back = channelDefaultColor(r.channel);
        EXPECT_EQ(referenceMismatch(readBytes(out->texture().texture()), ref, r.settings), "");
    }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
