#pragma once

// A scene of materials given as (uid, name, strip height); each material has one strip mesh of triangles with
// UVs along x (u = x / triangles, v = y), and the collision data is built in the order of the sorted material
// table.

#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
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
        allocate(materials.size());
        for (std::size_t i = 0; i < materials.size(); ++i)
            add(i, std::get<0>(materials[i]), std::get<1>(materials[i]),
                strip(triangles, std::get<2>(materials[i]), true));
        collision = std::make_unique<CollisionMesh>(materialInfos(&scene));
    }
    // One material with one mesh.
    SceneFixture(uint64_t uid, const char* name, const MeshSpec& mesh)
    {
        allocate(1);
        add(0, uid, name, mesh);
        collision = std::make_unique<CollisionMesh>(materialInfos(&scene));
    }
    EngineFrameContext::RequestHead request() const { return { &scene, collision.get(), nullptr, nullptr }; }

    aiScene scene;
    std::unique_ptr<CollisionMesh> collision;

private:
    void allocate(std::size_t count)
    {
        scene.mNumMaterials = unsigned(count);
        scene.mMaterials = count == 0 ? nullptr : new aiMaterial*[count];
        scene.mNumMeshes = unsigned(count);
        scene.mMeshes = count == 0 ? nullptr : new aiMesh*[count];
    }
    void add(std::size_t i, uint64_t uid, const char* name, const MeshSpec& mesh)
    {
        auto* material = new aiMaterial();
        const aiString materialName(name);
        material->AddProperty(&materialName, AI_MATKEY_NAME);
        material->AddBinaryProperty(&uid, 8, ScenePreparation::kMaterialUidKey, 0, 0, aiPTI_Buffer);
        scene.mMaterials[i] = material;
        scene.mMeshes[i] = makeMesh(mesh).release();
        scene.mMeshes[i]->mMaterialIndex = unsigned(i);
    }
};

// The perspective of a camera looking down -z with a focal length of 1.5 (near and far planes near 0.1 and 10).
inline Eigen::Matrix4f perspectiveDownZ()
{
    Eigen::Matrix4f projection = Eigen::Matrix4f::Zero();
    projection(0, 0) = 1.5f;
    projection(1, 1) = 1.5f;
    projection(2, 2) = -1.02f;
    projection(2, 3) = -0.202f;
    projection(3, 2) = -1.0f;
    return projection;
}

// A 3-D stroke's camera at `eye` looking down -z, with the perspective above.
inline void viewDownZ(PaintData::DataStroke& stroke, const Eigen::Vector3f& eye)
{
    stroke.viewType = PaintData::DataViewType_3D;
    stroke.viewMatrix = Eigen::Matrix4f::Identity();
    stroke.viewMatrix.col(3) = Eigen::Vector4f(-eye.x(), -eye.y(), -eye.z(), 1.0f);
    stroke.projectionMatrix = perspectiveDownZ();
}

} // namespace Qvx::PaintEngine::Test
