#pragma once

// Gathers the low-poly meshes (role flag 2) of a baking scene into one world-space vertex and triangle list for
// the curvature baker. A visitor lives on the thread that walks the scene.

#include "baking/src/CurvatureMeshData.h"
#include "baking/src/SceneVisitor.h"

#include <vector>

namespace Qvx::Baking {

class CollectMeshDataVisitor : public SceneVisitor
{
public:
    explicit CollectMeshDataVisitor(int uvSet);

    void visit(const SceneMesh& mesh) override;

    const CurvatureMeshData& data() const { return data_; }
    // Set until a mesh with indices has been gathered.
    bool isEmpty() const { return empty_; }

protected:
    virtual void transformStreams(const SceneMesh& mesh);
    virtual void clearStreams();
    virtual void appendMesh(const SceneMesh& mesh);

private:
    CurvatureMeshData data_;
    std::vector<float> positions_;
    std::vector<float> normals_;
    bool empty_ = true;
};

} // namespace Qvx::Baking
