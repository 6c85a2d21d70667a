#pragma once

// The previews' service as the preview engines reach it in tests: the test's paint engine, the fixture's sphere
// for both preview shapes, each scene handed over with the collision mesh strokes are placed with. `onEngine`
// runs when an engine asks for the paint engine, inside its computation's creation.
#include "datapreview/src/IDataPreview.h"
#include "engineintegration/src/IEngineFrontEnd.h"
#include "engineintegration/src/SceneResources.h"
#include "renderer/src/ResourceCollisionMesh.h"

#include <functional>

namespace Qvx::test {

struct TestDataPreview : IDataPreview
{
    IEngineFrontEnd* engine() const override
    {
        if (onEngine)
            onEngine();
        return frontEnd;
    }
    PreviewMesh meshMaps(int shape) const override
    {
        return shape == PreviewShapeRounded || (bothShapes && shape == PreviewShapeEdges) ? sphere : PreviewMesh {};
    }
    AbstractResource* environmentMap() const override { return nullptr; }
    AbstractResource* maskEnvironmentMap() const override { return nullptr; }
    ResourceShader* shader() const override { return nullptr; }
    ResourceShader* defaultShader() const override { return nullptr; }
    void setScene(ResourceScene* scene) override
    {
        collision = ownCollisionMesh(scene);
        SceneResources resources;
        resources.meshScene = scene;
        resources.collisionMesh = collision.get();
        frontEnd->setSceneResources(resources);
    }

    IEngineFrontEnd* frontEnd = nullptr;
    PreviewMesh sphere;
    // The edged shape too, else only the rounded one.
    bool bothShapes = false;
    Owner<ResourceCollisionMesh> collision;
    std::function<void()> onEngine;
};

} // namespace Qvx::test
