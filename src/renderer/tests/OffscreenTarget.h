#pragma once

// A square RGBA8 colour target with a depth buffer that a test's render lists are drawn into through the
// render-list driver, read back as RGBA bytes, bottom row first. Needs a current context; deletes its textures.
#include "oglutils/src/MeshWithLayout.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglTexture.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/tests/MeshFixtures.h"

#include <cstdint>
#include <vector>

namespace Qvx {

// One quad from (-half, -half) to (half, half) facing +z, UVs over the unit square, optionally with its outline as
// an edge mesh: the entry of a renderable meshes.
inline RenderableMeshes::MeshEntry quadEntry(float half, bool withEdges)
{
    const auto quad = makeMesh({ { Eigen::Vector3f(-half, -half, 0), Eigen::Vector3f(half, -half, 0),
                                     Eigen::Vector3f(half, half, 0), Eigen::Vector3f(-half, half, 0) },
        { { 0, 1, 2 }, { 0, 2, 3 } },
        { Eigen::Vector2f(0, 0), Eigen::Vector2f(1, 0), Eigen::Vector2f(1, 1), Eigen::Vector2f(0, 1) },
        std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(0, 0, 1)),
        std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(1, 0, 0)),
        std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(0, 1, 0)) });
    RenderableMeshes::MeshEntry entry;
    entry.gpuMesh = OGLHelpers::createImportedMesh(quad.get(), entry.bounds);
    entry.bounds = { { -half, -half, 0.f, half, half, 0.f } };
    if (withEdges) {
        entry.edges = std::make_unique<OGLHelpers::OglMesh>(&entry.gpuMesh->mesh.vertices(), 8);
        const uint32_t lines[8] = { 0, 1, 1, 2, 2, 3, 3, 0 };
        entry.edges->uploadIndices(lines, GL_STATIC_DRAW);
    }
    return entry;
}

class OffscreenTarget
{
public:
    explicit OffscreenTarget(int size)
        : size(size)
        , frame { OglUtils::OglTextureDesc { uint32_t(size), uint32_t(size), 0, GL_RGBA8 }, ratio_ }
    {
        color = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(size), uint32_t(size), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        color.setTextureData();
        depth = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(size), uint32_t(size), OglUtils::OglTextureDesc::Immutable, GL_DEPTH_COMPONENT24 } };
        depth.setTextureData();
    }
    ~OffscreenTarget()
    {
        glDeleteTextures(1, &color.id);
        glDeleteTextures(1, &depth.id);
    }
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Clears to opaque black and depth 1, draws buckets 0 to 8 of `list` and reads the colour back.
    std::vector<uint8_t> draw(const K7Renderer::DrawList& list, const K7Renderer::Camera& camera,
        const K7Renderer::FrameRenderParameters& passParameters, OglUtils::OglContextData& gl)
    {
        gl.framebufferBinder.attachTextures(color, 0, depth);
        const float black[4] = { 0.f, 0.f, 0.f, 1.f };
        frame.clear(gl, black, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        K7Renderer::Camera copy = camera;
        K7Renderer::drawQueues(list, 0, 8, copy, frame, passParameters, gl);
        std::vector<uint8_t> out(size_t(size * size * 4));
        glBindTexture(GL_TEXTURE_2D, color.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    const int size;
    OglUtils::OglTexture color;
    OglUtils::OglTexture depth;

private:
    const float ratio_[2] = { 1.f, 1.f };

public:
    K7Renderer::FrameDescription frame;
};

} // namespace Qvx
