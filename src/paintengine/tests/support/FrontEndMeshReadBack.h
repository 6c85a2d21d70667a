#pragma once

// What the engine of a front end holds for a stroke on a mesh, read once the engine is idle: where the texture
// set's mesh lies, and the mesh stamps a brush action's emitter keeps.

#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampDrawers.h"
#include "paintengine/src/strokes/EngineStampItem3D.h"

#include <Eigen/Dense>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx::PaintEngine::Test {

// The affine map from (u, v, 1) to the object position of the mesh of texture set `textureSetUid`, from the
// first three vertices of its mesh cache (a planar mesh); zero without a cache.
inline Eigen::Matrix<double, 3, 3> meshUvToObject(EngineFrontEnd& frontEnd, uint64_t textureSetUid)
{
    auto* material = dynamic_cast<EngineMaterial*>(frontEnd.backEnd()->registry().find(textureSetUid));
    auto* cache = material ? dynamic_cast<EngineMeshCache*>(material->meshCache()) : nullptr;
    EXPECT_NE(cache, nullptr);
    if (!cache || cache->meshBuffers().vertexCount() < 3)
        return Eigen::Matrix<double, 3, 3>::Zero();
    Eigen::Matrix<double, 3, 3> uv;
    Eigen::Matrix<double, 3, 3> object;
    for (int k = 0; k < 3; ++k) {
        const EngineMeshVertex& v = cache->meshBuffers().vertices()[size_t(k)];
        uv.col(k) = Eigen::Vector3d(v.uv[0], v.uv[1], 1.0);
        object.col(k) = Eigen::Vector3d(v.position[0], v.position[1], v.position[2]);
    }
    return object * uv.inverse();
}

// The mesh stamps the emitter of brush action `actionUid` holds in its pages, in order.
inline std::vector<EngineStampItem3D> heldMeshStamps(EngineFrontEnd& frontEnd, uint64_t actionUid)
{
    std::vector<EngineStampItem3D> out;
    auto* mirror = dynamic_cast<EngineActionBrushBase*>(frontEnd.backEnd()->registry().find(actionUid));
    EngineEmitterBase* emitter = mirror ? mirror->emitter() : nullptr;
    if (!emitter)
        return out;
    for (const auto& e : emitter->evaluators())
        if (auto* evaluator = dynamic_cast<EngineEmitterStroke::Evaluator3D*>(e.get()))
            for (const EngineStampPageHead& head : evaluator->pages().pages()) {
                const auto* page = EngineStampPage3D::from(&head);
                out.insert(out.end(), page->items(), page->items() + page->count());
            }
    return out;
}

} // namespace Qvx::PaintEngine::Test
