#pragma once

#include "baking/src/SceneVisitor.h"

#include <cstdint>

namespace Qvx::Baking {

// Counts the visited meshes, their vertices and their whole triangles, over every walk it is given.
class CounterVisitor : public SceneVisitor
{
public:
    CounterVisitor();

    void visit(const SceneMesh& mesh) override;

    std::uint64_t meshes() const { return meshes_; }
    std::uint64_t vertices() const { return vertices_; }
    std::uint64_t triangles() const { return triangles_; }

private:
    std::uint64_t meshes_ = 0;
    std::uint64_t vertices_ = 0;
    std::uint64_t triangles_ = 0;
};

} // namespace Qvx::Baking
