#pragma once

// What the mesh material tests share: the application's OpenGL manager, a square offscreen target, a 3D pass's
// parameters over it, one renderable meshes on a texture set, and the drawn pixels read back.
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/tests/OffscreenTarget.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"

#include <QCoreApplication>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx {

class MeshMaterialDrawTest : public ::testing::Test
{
protected:
    using Rgb = std::array<int, 3>;
    static constexpr int kSize = 64;

    // Sets up everything but the meshes; false (the test skipped or failed) without a usable context.
    bool setUpGl()
    {
        initShaderResources();
        manager = std::make_unique<QGLManager_>();
        if (!manager->isInitialized())
            return false;
        gl = manager->currentThreadContext().data;
        if (!gl)
            return false;
        // A quad another test's context made is not this context's.
        OGLHelpers::forgetScreenQuad();
        target = std::make_unique<OffscreenTarget>(kSize);
        parameters.camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        parameters.frame = &target->frame;
        parameters.camera.visibilityMask = 1; // a 3D pass
        return true;
    }

    void makeMeshes(float half, bool withEdges)
    {
        std::vector<RenderableMeshes::MeshEntry> entries;
        entries.push_back(quadEntry(half, withEdges));
        meshes = std::make_unique<RenderableMeshes>(std::move(entries), &textureSet);
    }

    void TearDown() override
    {
        if (!manager || !manager->isInitialized())
            return;
        meshes.reset();
        target.reset();
        textures.clear();
        releaseResources();
        // The cache may predate this manager, which then does not release it.
        OGLHelpers::releaseTextureCache();
        OGLHelpers::releaseScreenQuad();
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // What a test holds of the context, released before it goes.
    virtual void releaseResources() { }

    std::vector<uint8_t> draw(K7Renderer::RenderTechnique technique = K7Renderer::Shading)
    {
        K7Renderer::DrawList list(technique);
        meshes->render(list, parameters, *gl);
        return target->draw(list, parameters.camera, passParameters, *gl);
    }

    static Rgb rgb(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = size_t((y * kSize + x) * 4);
        return { { pixels[i], pixels[i + 1], pixels[i + 2] } };
    }

    std::unique_ptr<QGLManager_> manager;
    OglUtils::OglContextData* gl = nullptr;
    TexturesGroup textures;
    UvTileComponent textureSet { 0x50ull, &textures };
    std::unique_ptr<RenderableMeshes> meshes;
    std::unique_ptr<OffscreenTarget> target;
    K7Renderer::FrameRenderParameters passParameters;
    K7Renderer::DrawParameters parameters;
};

} // namespace Qvx
