// The renderable meshes of a texture set: one material preparation per render call whose item is copied once per
// mesh under the texture set's key, edge items in layer 4 for the shading technique only, the draw context the
// materials receive (the 2D view, the anisotropy, the pool's descriptor) and the bounds.
#include "renderer/src/RenderableMeshes.h"

#include "MeshFixtures.h"
#include "oglutils/src/MeshWithLayout.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/src/WireframeMaterial.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"
#include "svt/tests/pool/PlainTexturePool.h"
#include "testsupport/src/GlTestContext.h"

#include <cfloat>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using K7Renderer::DrawList;
using K7Renderer::RenderItem;

// Records every preparation and fills the item with a setter, optionally moving it to another layer.
class RecordingMaterial : public RenderableMeshesMaterial
{
public:
    void setSelectionState(int32_t) override { }
    bool prepare(RenderItem& item, int32_t& layer, const K7Renderer::DrawParameters&, K7Renderer::RenderTechnique,
        const TexturesGroup* textures, const RenderableMeshesDrawContext& context, OglUtils::OglContextData&) override
    {
        ++calls;
        seenContext = context;
        seenTextures = textures;
        seenLayer = layer;
        seenPrimitive = item.primitive;
        seenRefreshMask = item.refreshMask;
        item.setUniforms
            = [](OglUtils::OglProgram::Binder&, K7Renderer::TexturesBinder&, const K7Renderer::RendererParameters&) {};
        if (moveTo >= 0)
            layer = moveTo;
        return accept;
    }

    int calls = 0;
    bool accept = true;
    int moveTo = -1;
    int seenLayer = -1;
    uint32_t seenPrimitive = 0;
    uint32_t seenRefreshMask = 0;
    RenderableMeshesDrawContext seenContext;
    const TexturesGroup* seenTextures = nullptr;
};

class RenderableMeshesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        initShaderResources(); // the wireframe's program imports the sparse-texture library
    }
    // The wireframe took a default texture of this context.
    void TearDown() override { OGLHelpers::releaseTextureCache(); }

    // A triangle at x offset `dx`, with or without edges; a null mesh when `withMesh` is false.
    RenderableMeshes::MeshEntry entry(float dx, bool withMesh, bool withEdges)
    {
        RenderableMeshes::MeshEntry e;
        e.bounds = { { dx, 0.f, 0.f, dx + 1.f, 1.f, 0.f } };
        if (withMesh) {
            const auto mesh
                = makeMesh({ { Eigen::Vector3f(dx, 0, 0), Eigen::Vector3f(dx + 1, 0, 0), Eigen::Vector3f(dx, 1, 0) },
                    { { 0, 1, 2 } }, {}, {}, {}, {} });
            std::array<float, 6> box {};
            e.gpuMesh = OGLHelpers::createImportedMesh(mesh.get(), box);
            if (withEdges) {
                e.edges = std::make_unique<OGLHelpers::OglMesh>(&e.gpuMesh->mesh.vertices(), 6);
                const uint32_t lines[6] = { 0, 1, 1, 2, 2, 0 };
                e.edges->uploadIndices(lines, GL_STATIC_DRAW);
            }
        }
        return e;
    }

    std::vector<RenderableMeshes::MeshEntry> threeEntries()
    {
        std::vector<RenderableMeshes::MeshEntry> entries;
        entries.push_back(entry(0.f, true, true));
        entries.push_back(entry(2.f, false, false)); // no faces: neither item
        entries.push_back(entry(4.f, true, false)); // no edges
        return entries;
    }

    GlTestContext gl;
    TexturesGroup textures;
    UvTileComponent textureSet { 0xABCDEFull, &textures };
};

TEST_F(RenderableMeshesTest, OnePreparationIsCopiedPerMeshUnderTheTextureSetKey)
{
    std::vector<RenderableMeshes::MeshEntry> entries = threeEntries();
    RenderableMeshes meshes(std::move(entries), &textureSet);
    EXPECT_TRUE(entries.empty());
    ASSERT_TRUE(meshes.boundingBox());
    EXPECT_EQ(meshes.boundingBox()->min(), Eigen::Vector3f(0.f, 0.f, 0.f));
    EXPECT_EQ(meshes.boundingBox()->max(), Eigen::Vector3f(5.f, 1.f, 0.f));

    RecordingMaterial material;
    WireframeMaterial edges;
    meshes.setMaterial(&material);
    meshes.setWireframeMaterial(&edges);
    K7Renderer::DrawParameters parameters;
    OglUtils::OglContextData context;
    const uint64_t edgeKey = uint64_t(reinterpret_cast<uintptr_t>(&meshes)) ^ 0xFD9B736762809675ull;

    for (K7Renderer::RenderTechnique technique : { K7Renderer::Shading, K7Renderer::Shadow, K7Renderer::Sss }) {
        SCOPED_TRACE(int(technique));
        DrawList list(technique);
        material.calls = 0;
        meshes.render(list, parameters, context);
        EXPECT_EQ(material.calls, 1);
        EXPECT_EQ(material.seenLayer, 2);
        EXPECT_EQ(material.seenPrimitive, uint32_t(GL_TRIANGLES));
        EXPECT_EQ(material.seenRefreshMask, 4u);
        EXPECT_EQ(material.seenTextures, &textures);
        ASSERT_EQ(list.buckets[2].size(), 2u);
        const RenderItem& first = list.buckets[2][0];
        const RenderItem& second = list.buckets[2][1];
        EXPECT_EQ(first.uniformKey, 0xABCDEFull);
        EXPECT_EQ(std::get<const OglUtils::OglMesh*>(first.geometry), &meshes.entries()[0].gpuMesh->mesh);
        EXPECT_EQ(std::get<const OglUtils::OglMesh*>(second.geometry), &meshes.entries()[2].gpuMesh->mesh);
        EXPECT_EQ(second.bounds.min(), Eigen::Vector3f(4.f, 0.f, 0.f));
        // The copies share one setter.
        EXPECT_EQ(first.setUniforms.identity(), second.setUniforms.identity());
        // Edges only while shading, in layer 4, for the entries that have them.
        const size_t expectedEdges = technique == K7Renderer::Shading ? 1 : 0;
        ASSERT_EQ(list.buckets[4].size(), expectedEdges);
        if (expectedEdges) {
            EXPECT_EQ(list.buckets[4][0].primitive, uint32_t(GL_LINES));
            EXPECT_EQ(list.buckets[4][0].uniformKey, edgeKey);
            EXPECT_EQ(std::get<const OglUtils::OglMesh*>(list.buckets[4][0].geometry), meshes.entries()[0].edges.get());
        }
    }

    // A material that moves the items moves all of them; the stored layer stays. One that refuses draws nothing.
    material.moveTo = 6;
    DrawList moved(K7Renderer::Shading);
    meshes.render(moved, parameters, context);
    EXPECT_EQ(moved.buckets[6].size(), 2u);
    EXPECT_TRUE(moved.buckets[2].empty());
    EXPECT_EQ(meshes.renderLayer(), 2);
    material.accept = false;
    meshes.setWireframeMaterial(nullptr);
    DrawList refused(K7Renderer::Shading);
    meshes.render(refused, parameters, context);
    for (const auto& bucket : refused.buckets)
        EXPECT_TRUE(bucket.empty());

    // The editors' copies: the template's geometry and bounds are replaced, absent meshes left out.
    RenderItem item;
    item.uniformKey = 77;
    item.bounds = Eigen::AlignedBox3f(Eigen::Vector3f(-9, -9, -9), Eigen::Vector3f(9, 9, 9));
    DrawList editors(K7Renderer::Shading);
    meshes.appendMeshItems(editors, nullptr, nullptr, item, 6);
    ASSERT_EQ(editors.buckets[6].size(), 2u);
    EXPECT_EQ(editors.buckets[6][0].uniformKey, 77u);
    EXPECT_EQ(editors.buckets[6][0].bounds.max(), Eigen::Vector3f(1.f, 1.f, 0.f));
}

TEST_F(RenderableMeshesTest, DrawContextFollowsTheViewAndThePool)
{
    RenderableMeshes empty({}, &textureSet);
    ASSERT_TRUE(empty.boundingBox());
    EXPECT_EQ(empty.boundingBox()->min(), Eigen::Vector3f::Constant(FLT_MAX));
    EXPECT_EQ(empty.boundingBox()->max(), Eigen::Vector3f::Constant(-FLT_MAX));
    RecordingMaterial material;
    empty.setMaterial(&material);
    empty.setAnisotropyLog2(3);
    empty.setLodBias(-0.5f);
    empty.setSceneRadius(2.5f);
    empty.setNormalMapBlending(7);
    empty.setAoMapBlending(9);
    OglUtils::OglContextData context;

    K7Renderer::DrawParameters flat;
    flat.camera.visibilityMask = 8; // a 2D viewer's pass
    DrawList list(K7Renderer::Shading);
    empty.render(list, flat, context);
    EXPECT_EQ(material.calls, 1) << "prepared even without meshes";
    EXPECT_TRUE(list.buckets[2].empty());
    EXPECT_TRUE(material.seenContext.isTextureView);
    EXPECT_EQ(material.seenContext.anisotropyLog2, 0);
    EXPECT_EQ(material.seenContext.lodBias, -0.5f);
    EXPECT_EQ(material.seenContext.sceneRadius, 2.5f);
    EXPECT_EQ(material.seenContext.normalMapBlending, 7);
    EXPECT_EQ(material.seenContext.aoMapBlending, 9);
    EXPECT_EQ(material.seenContext.textureSetId, 0xABCDEFull);
    empty.setFlattenInTextureView(false);
    empty.render(list, flat, context);
    EXPECT_FALSE(material.seenContext.isTextureView);
    EXPECT_EQ(material.seenContext.anisotropyLog2, 3);

    // No pool, or a pool without the set: the default descriptor.
    RenderableMeshesMaterial::SVTUVTileIndexDesc desc = material.seenContext.uvTileIndexDesc();
    EXPECT_EQ(desc.uvTileIndex, 0u);
    EXPECT_EQ(desc.layout.fields, (std::array<uint32_t, 6> { { 0, 0, 1, 1, 1, 0 } }));
    EXPECT_EQ(desc.uvTileIndices({ 3, 4 }), std::make_pair(2147483647, 2147483647));
    SVT::PlainTexturePool pool;
    empty.setSvtPool(&pool);
    empty.render(list, flat, context);
    desc = material.seenContext.uvTileIndexDesc();
    EXPECT_EQ(desc.uvTileIndex, 0u);
    EXPECT_FALSE(desc.lodCheckNeeded);
    EXPECT_EQ(RenderableMeshesDrawContext::poolKey(1), 0x35A98F4D286A90B9ull - 0x34CB3A51FC270F68ull);

    // Filed under the set's key: the entry's slot, layout, sizes and mask texture.
    SVT::SVTEntry entry;
    entry.slot = 4;
    entry.layout.fields = { { 0, 0, 3, 2, 0, 0 } };
    entry.visibilitySizeLog2 = { { 5, 6 } };
    entry.lodMaskTexture = 42;
    pool.setEntry(RenderableMeshesDrawContext::poolKey(0xABCDEFull), entry);
    desc = material.seenContext.uvTileIndexDesc();
    EXPECT_EQ(desc.uvTileIndex, 5u);
    EXPECT_EQ(desc.layout.fields, entry.layout.fields);
    EXPECT_EQ(desc.visibilitySizeLog2, entry.visibilitySizeLog2);
    EXPECT_EQ(desc.lodMaskTexture, 42u);
    EXPECT_EQ(desc.uvTileIndices({ 3, 4 }), std::make_pair(3, 4));
}

} // namespace
} // namespace Qvx
