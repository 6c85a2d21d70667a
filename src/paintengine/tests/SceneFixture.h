#pragma once

// A scene of materials given as (uid, name, strip height); each material has one strip mesh of triangles with
// UVs along x (u = x / triangles, v = y), and the collision data is built in the order of the sorted material
// table.

#include "paintengine/src/EngineFrameContext.h"
#include "renderer/src/CollisionMesh.h"
#include "renderer/tests/MeshFixtures.h"
#include "resources/src/importer/ScenePreparation.h"

#include <assimp/material.h>
#include <assimp/scene.h>
#include <memory>
#include <tuple>
#include <vector>

namespace Qvx::PaintEngine::Test {

class SceneFixture
{
public:
    explicit SceneFixture(
        const std::vector<std::tuple<uint64_t, const char*, float>>& materials, unsigned triangles = 2)
    {
        scene.mNumMaterials = unsigned(materials.size());
        scene.mMaterials = materials.empty() ? nullptr : new aiMaterial*[materials.size()];
        scene.mNumMeshes = unsigned(materials.size());
        scene.mMeshes = materials.empty() ? nullptr : new aiMesh*[materials.size()];
        for (std::size_t i = 0; i < materials.size(); ++i) {
            auto* material = new aiMaterial();
            const aiString name(std::get<1>(materials[i]));
            material->AddProperty(&name, AI_MATKEY_NAME);
            const uint64_t uid = std::get<0>(materials[i]);
            material->AddBinaryProperty(&uid, 8, ScenePreparation::kMaterialUidKey, 0, 0, aiPTI_Buffer);
            scene.mMaterials[i] = material;
            scene.mMeshes[i] = makeMesh(strip(triangles, std::get<2>(materials[i]), true)).release();
            scene.mMeshes[i]->mMaterialIndex = unsigned(i);
        }
        collision = std::make_unique<CollisionMesh>(materialInfos(&scene));
    }
    EngineFrameContext::RequestHead request() const { return { &scene, collision.get(), nullptr, nullptr }; }

    aiScene scene;
    std::unique_ptr<CollisionMesh> collision;
};

} // namespace Qvx::PaintEngine::Test
