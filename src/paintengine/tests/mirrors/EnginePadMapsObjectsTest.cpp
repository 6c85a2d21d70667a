// A pad-map build leaves nothing of its own behind on any of its paths: once the maps it hands out are given
// back and the texture pool is emptied, the context holds exactly the textures and buffers it held before, and
// no program, pack buffer or buffer texture stays bound.
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglTexturePool.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EnginePadMaps.h"
#include "paintengine/tests/support/PaintEngineFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Test::PaintEngineGlTest;

// Names a context of one test reaches; glIs* answers true only for live objects.
constexpr GLuint kNameRange = 1u << 16;

// Live textures other than the pool's stock of fresh names (made ahead, 64 at a time, and live already).
int liveTextures(OglUtils::OglTexturePool& pool)
{
    int n = 0;
    for (GLuint name = 1; name < kNameRange; ++name)
        n += glIsTexture(name) ? 1 : 0;
    return n - int(pool.stockCount());
}

int liveBuffers()
{
    int n = 0;
    for (GLuint name = 1; name < kNameRange; ++name)
        n += glIsBuffer(name) ? 1 : 0;
    return n;
}

// Triangles given in UV (positions equal to the UVs), each with vertices of its own.
std::unique_ptr<EngineMeshBuffers> meshOf(const std::vector<std::array<float, 6>>& triangles)
{
    std::vector<EngineMeshVertex> vertices;
    std::vector<uint32_t> indices;
    for (const std::array<float, 6>& t : triangles)
        for (int k = 0; k < 3; ++k) {
            EngineMeshVertex v;
            v.uv[0] = v.position[0] = t[size_t(2 * k)];
            v.uv[1] = v.position[1] = t[size_t(2 * k + 1)];
            indices.push_back(uint32_t(vertices.size()));
            vertices.push_back(v);
        }
    return std::make_unique<EngineMeshBuffers>(std::move(vertices), std::move(indices));
}

class EnginePadMapsObjects : public PaintEngineGlTest
{
protected:
    void TearDown() override
    {
        setPadMapsComputeDisabledForTests(false);
        PaintEngineGlTest::TearDown();
    }
};

TEST_F(EnginePadMapsObjects, EveryPathFreesWhatItMade)
{
    const bool haveCompute
        = OglUtils::glCapabilities().computeShader && OglUtils::glCapabilities().shaderImageLoadStore;
    const std::vector<std::array<float, 6>> islands
        = { { 0.1f, 0.1f, 0.4f, 0.1f, 0.4f, 0.3f }, { 0.6f, 0.5f, 0.9f, 0.55f, 0.7f, 0.9f } };
    // One triangle over the whole UV square: every texel inside, no edge texel.
    const std::vector<std::array<float, 6>> cover = { { -1.f, -1.f, 3.f, -1.f, -1.f, 3.f } };
    struct Row
    {
        const char* name;
        bool fragment;
        const std::vector<std::array<float, 6>>* triangles;
        int32_t log2Size;
        bool built;
        bool records;
    };
    const std::vector<std::array<float, 6>> none;
    const Row rows[] = {
        { "compute path with edge texels", false, &islands, 6, true, true },
        { "fragment path with edge texels", true, &islands, 6, true, true },
        { "compute path, everything inside", false, &cover, 5, true, false },
        { "fragment path, everything inside", true, &cover, 5, true, false },
        { "compute path, no triangles", false, &none, 5, true, false },
        { "fragment path, no triangles", true, &none, 5, true, false },
        { "a refused size", false, &islands, 14, false, false },
    };
    for (const Row& r : rows) {
        if (!r.fragment && !haveCompute)
            continue;
        SCOPED_TRACE(r.name);
        setPadMapsComputeDisabledForTests(r.fragment);
        const std::unique_ptr<EngineMeshBuffers> mesh = meshOf(*r.triangles);
        // A first build makes the programs and whatever the context makes once on first use.
        EnginePadMapTextures warm;
        buildPadMapTextures(*context, *mesh, 5, 5, warm);
        context->releaseTexture(warm.index);
        context->releaseTexture(warm.records);
        context->texturePool().purge();
        const int textures = liveTextures(context->texturePool()), buffers = liveBuffers();

        EnginePadMapTextures maps;
        EXPECT_EQ(buildPadMapTextures(*context, *mesh, r.log2Size, r.log2Size, maps), r.built);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(maps.index.id != 0, r.built);
        EXPECT_EQ(maps.records.id != 0, r.records);
        GLint bound = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
        EXPECT_EQ(bound, 0);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0);
        for (GLenum unit = 0; unit < 6; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_TEXTURE_BINDING_BUFFER, &bound);
            EXPECT_EQ(bound, 0) << "unit " << unit;
        }
        glActiveTexture(GL_TEXTURE0);

        context->releaseTexture(maps.index);
        context->releaseTexture(maps.records);
        context->texturePool().purge();
        EXPECT_EQ(liveTextures(context->texturePool()), textures);
        EXPECT_EQ(liveBuffers(), buffers);
    }
}

} // namespace
} // namespace Qvx::PaintEngine
